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


def picture(prefix):
    """Sorted lines "KIND RELATIVE_PATH" below the prefix."""
    lines = []
    drive = os.path.join(prefix, "drive_c")
    for top, dirs, files in os.walk(drive):
        rel_top = os.path.relpath(top, prefix)
        if top == drive:
            dirs[:] = [d for d in dirs if d not in SKIPPED_TOPS]
        for name in dirs:
            path = os.path.join(top, name)
            kind = "link" if os.path.islink(path) else "dir"
            lines.append(f"{kind} {os.path.join(rel_top, name)}")
        for name in files:
            lines.append(f"file {os.path.join(rel_top, name)}")
        dirs[:] = [d for d in dirs if not os.path.islink(os.path.join(top, d))]
    devices = os.path.join(prefix, "dosdevices")
    for name in sorted(os.listdir(devices)) if os.path.isdir(devices) else []:
        lines.append(f"link dosdevices/{name}")
    return sorted(lines)


def restore(prefix, before_file):
    """Removes what is new since the picture, deepest first; prints each path
    removed and returns whether the prefix now looks as pictured."""
    with open(before_file) as handle:
        before = set(handle.read().splitlines())
    new = [line for line in picture(prefix) if line not in before]
    # A new folder goes with everything in it: only the outermost is named.
    outermost = []
    for line in new:
        kind, path = line.split(" ", 1)
        if not any(path.startswith(top + "/") for top in outermost):
            outermost.append(path)
            full = os.path.join(prefix, path)
            if kind == "dir":
                shutil.rmtree(full, ignore_errors=True)
            else:
                try:
                    os.remove(full)
                except FileNotFoundError:
                    pass
            print(f"removed {path}")
    left = [line for line in picture(prefix) if line not in before]
    for line in left:
        print(f"could not remove {line}")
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
