#!/usr/bin/env python3
"""make dist: the release archive, build/dist/rq-installer-VERSION.zip and .tar.gz.

Everything a developer needs on Windows or Linux, in one folder:

    rq-installer-VERSION/
      mkinstaller.exe     the builder for Windows
      mkinstaller         the builder for Linux (x86-64)
      stub.exe            the installer program the builders pack into
      uninstaller.exe     the built-in uninstaller
      languages/          the ready translations
      cmake/              the CMake package: find_package(RqInstaller), cpack
      guide.html          the user guide, a page to open with a double-click
      guide-pictures/     the windows it shows
      guide.md            the user guide as text
      README.txt          how to start
      sample/             the sample project, its program included

Both builders find stub.exe, uninstaller.exe and languages/ beside
themselves, so `mkinstaller build sample -o setup.exe` needs no options.
The guide is docs/guide.md without its source-tree passages, and the page
made from that by pandoc (release_guide.py).
Entries carry a fixed date and are written in name order, so the same inputs
give the same archives.

Usage: make-dist.py NATIVE_BUILD WINDOWS_BUILD OUT_DIR
"""
import gzip
import io
import os
import subprocess
import sys
import tarfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cmake_package  # noqa: E402
import release_guide  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXED_DATE = (2026, 1, 1, 0, 0, 0)
FIXED_TIME = 1767225600  # the same moment, for tar

README = """\
rq-installer {version}

Builds a Windows installer (setup.exe) from a project folder.

The guide: open guide.html (a double-click opens it in the browser). It shows
the installer's windows and describes every setting, language text and
command; guide.md is the same text.

On Windows, open a command prompt in this folder (in Explorer: type cmd into
the address bar and press Enter). Try the sample first:

    mkinstaller.exe build sample -o hello-setup.exe --strict
    mkinstaller.exe inspect hello-setup.exe
    hello-setup.exe

Then your own program:

    mkinstaller.exe new C:\\src\\my-tool-setup --name "My Tool" --program MyTool.exe
    copy C:\\src\\my-tool\\release\\MyTool.exe C:\\src\\my-tool-setup\\files\\
    mkinstaller.exe build C:\\src\\my-tool-setup -o C:\\src\\MyTool-setup.exe --strict

"new" writes a project to start from: settings.txt (every setting, explained),
lang\\ (empty: the ready translations serve), files\\ (empty) and a note,
ABOUT-THIS-PROJECT.txt. Put your program and the files it needs into files\\,
laid out as they are to be installed: everything in files\\ is installed.

On Linux the same with ./mkinstaller. Both find stub.exe, uninstaller.exe and
languages\\ beside themselves: keep the folder together. The ready translations
in languages\\ serve every project that names them in "Languages" without a
file of its own.
"""


def fail(message):
    sys.exit("make-dist: " + message)


def files_of(native, windows):
    """(name in the archive, source path or bytes, executable?) in name order."""
    def need(path):
        if not os.path.isfile(path):
            fail(path + " is missing: make build first")
        return path

    version = subprocess.run([need(os.path.join(native, "mkinstaller")), "--version"],
                             capture_output=True, text=True, check=True).stdout.split()[-1]
    entries = [
        ("mkinstaller.exe", need(os.path.join(windows, "mkinstaller.exe")), True),
        ("mkinstaller", need(os.path.join(native, "mkinstaller")), True),
        ("stub.exe", need(os.path.join(windows, "stub.exe")), True),
        ("uninstaller.exe", need(os.path.join(windows, "uninstaller.exe")), True),
        ("README.txt", README.format(version=version).replace("\n", "\r\n").encode(), False),
        ("sample/files/hello.exe", need(os.path.join(windows, "examples", "hello", "hello.exe")), True),
    ]
    try:
        entries += [(name, data, False) for name, data in release_guide.archive_files(ROOT, version)]
    except release_guide.GuideError as error:
        fail(str(error))
    entries += [(name, data, False) for name, data in cmake_package.archive_files(ROOT, version)]
    languages = os.path.join(ROOT, "languages")
    for name in sorted(os.listdir(languages)):
        entries.append(("languages/" + name, os.path.join(languages, name), False))
    sample = os.path.join(ROOT, "examples", "hello")
    for folder, dirs, names in os.walk(sample):
        dirs[:] = sorted(d for d in dirs if d != "src")
        for name in sorted(names):
            path = os.path.join(folder, name)
            entries.append(("sample/" + os.path.relpath(path, sample).replace(os.sep, "/"), path, False))
    return version, sorted(entries)


def content(source):
    if isinstance(source, bytes):
        return source
    with open(source, "rb") as f:
        return f.read()


def main():
    if len(sys.argv) != 4:
        fail(__doc__.strip().splitlines()[-1])
    native, windows, out = sys.argv[1:]
    version, entries = files_of(native, windows)
    top = "rq-installer-" + version
    os.makedirs(out, exist_ok=True)

    zip_path = os.path.join(out, top + ".zip")
    with zipfile.ZipFile(zip_path + ".part", "w", zipfile.ZIP_DEFLATED) as archive:
        for name, source, executable in entries:
            info = zipfile.ZipInfo(top + "/" + name, FIXED_DATE)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = (0o100755 if executable else 0o100644) << 16
            archive.writestr(info, content(source))
    os.replace(zip_path + ".part", zip_path)

    tar_path = os.path.join(out, top + ".tar.gz")
    # gzip's header carries a date and a file name of its own: the fixed date,
    # and no name, or each run would write other bytes.
    with open(tar_path + ".part", "wb") as raw, \
            gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=FIXED_TIME) as packed, \
            tarfile.open(fileobj=packed, mode="w", format=tarfile.PAX_FORMAT) as archive:
        for name, source, executable in entries:
            data = content(source)
            info = tarfile.TarInfo(top + "/" + name)
            info.size = len(data)
            info.mode = 0o755 if executable else 0o644
            info.mtime = FIXED_TIME
            archive.addfile(info, io.BytesIO(data))
    os.replace(tar_path + ".part", tar_path)
    print("wrote " + zip_path + " and " + tar_path + " (" + str(len(entries)) + " files)")


if __name__ == "__main__":
    main()
