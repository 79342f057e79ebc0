"""What a scenario may change in the Wine prefix, pictured before it runs and
put back after it, so that one scenario's leftovers never fail the next.

    prefix_picture.py paths PREFIX OUT          paths of drive C: and the drive letters
    prefix_picture.py restore PREFIX BEFORE     removes every path not in BEFORE
    prefix_picture.py started BEFORE NOW        processes in NOW but not in BEFORE

The paths leave out Wine's own windows/ folder and C:\\rq_e2e (the installers
the scenarios write, kept for a look after the run). Processes are the JSON
lines of `rqdriver processes`; Wine's own programs (under C:\\windows\\) are
never named, since the session starts some of them on demand.
"""
import json
import os
import shutil
import sys

SKIPPED_TOPS = {"windows", "rq_e2e"}


def walk(prefix, top, skipped):
    """Lines "KIND RELATIVE_PATH" for everything below prefix/top, without the
    folders named in `skipped` right below it; links are not followed."""
    lines = []
    root = os.path.join(prefix, top)
    for folder, dirs, files in os.walk(root):
        rel_folder = os.path.relpath(folder, prefix)
        if folder == root:
            dirs[:] = [d for d in dirs if d not in skipped]
        for name in dirs:
            kind = "link" if os.path.islink(os.path.join(folder, name)) else "dir"
            lines.append(f"{kind} {os.path.join(rel_folder, name)}")
        for name in files:
            kind = "link" if os.path.islink(os.path.join(folder, name)) else "file"
            lines.append(f"{kind} {os.path.join(rel_folder, name)}")
        dirs[:] = [d for d in dirs if not os.path.islink(os.path.join(folder, d))]
    return lines


def picture(prefix):
    """Sorted lines "KIND RELATIVE_PATH": drive C: and the drive letters."""
    return sorted(walk(prefix, "drive_c", SKIPPED_TOPS) + walk(prefix, "dosdevices", set()))


def remove(path, kind):
    if kind == "dir":
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.remove(path)


def restore(prefix, before_file):
    """Removes what is new since the picture, a new folder with everything in
    it; prints each path removed and returns whether the prefix now looks as
    pictured."""
    with open(before_file) as handle:
        before = set(handle.read().splitlines())
    removed = []
    for line in picture(prefix):
        if line in before:
            continue
        kind, path = line.split(" ", 1)
        if any(path.startswith(top + "/") for top in removed):
            continue
        try:
            remove(os.path.join(prefix, path), kind)
        except OSError as error:
            print(f"could not remove {path}: {error}")
            continue
        removed.append(path)
        print(f"removed {path}")
    left = [line for line in picture(prefix) if line not in before]
    for line in left:
        print(f"still there: {line}")
    return not left


def process_key(process):
    return (process["pid"], process["parent"], process["exe"].lower())


def started(before_file, now_file):
    """Ids of the processes that ran since the picture, one a line."""
    def read(path):
        with open(path, encoding="utf-8") as handle:
            return [json.loads(line) for line in handle if line.strip()]
    known = {process_key(process) for process in read(before_file)}
    for process in read(now_file):
        ours = not process["path"].lower().startswith("c:\\windows\\")
        if ours and process_key(process) not in known:
            print(process["pid"])


def main(argv):
    command = argv[1] if len(argv) > 1 else ""
    if command == "paths" and len(argv) == 4:
        with open(argv[3], "w") as handle:
            handle.write("".join(line + "\n" for line in picture(argv[2])))
        return 0
    if command == "restore" and len(argv) == 4:
        return 0 if restore(argv[2], argv[3]) else 1
    if command == "started" and len(argv) == 4:
        started(argv[2], argv[3])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
