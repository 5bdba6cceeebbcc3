#!/usr/bin/env python3
"""Runs the unit tests' writes of every kind under strace and checks each
rename of a temporary file: its bytes were flushed to the disk (fsync after
the last write, before the close and the rename), and the folder was flushed
after the rename. usage: check_flush_order.py UNIT_TEST_PROGRAM"""
import os
import re
import subprocess
import sys
import tempfile

CALL = re.compile(r'^(?:\d+\s+)?(\w+)\((.*)\)\s+=\s+(-?\d+)')
PATH = re.compile(r'"((?:[^"\\]|\\.)*)"')


def trace(program):
    with tempfile.TemporaryDirectory() as scratch:
        log = os.path.join(scratch, "strace.log")
        subprocess.run(["strace", "-f", "-qq", "-o", log, "-e",
                        "trace=openat,write,fsync,fdatasync,close,rename,renameat,renameat2",
                        program, "--gtest_filter=DurableWrites.EachKindGoesThroughTheOneWriter"],
                       check=True, stdout=subprocess.DEVNULL, timeout=120,
                       # LeakSanitizer cannot run under ptrace: the sanitizer build leaves leaks to its own run.
                       env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
        with open(log) as f:
            return [m.groups() for m in map(CALL.match, f) if m]


def check(calls):
    """What is wrong with the renames, one line each, and how many there were."""
    problems = []
    open_files = {}   # fd -> {"path", "written", "flushed"}
    closed = {}       # path -> the state its fd had when closed
    pending = []      # renamed targets whose folder is still to be flushed
    renames = 0
    for name, args, result in calls:
        fd = int(args.split(",")[0]) if args[:1].isdigit() else None
        if name == "openat" and int(result) >= 0:
            open_files[int(result)] = {"path": PATH.search(args).group(1), "written": False, "flushed": False}
        elif name == "write" and fd in open_files:
            open_files[fd].update(written=True, flushed=False)
        elif name in ("fsync", "fdatasync") and fd in open_files and int(result) == 0:
            state = open_files[fd]
            state["flushed"] = True
            folder = state["path"]
            pending = [p for p in pending if os.path.dirname(p) != folder]
        elif name == "close" and fd in open_files:
            state = open_files.pop(fd)
            closed[state["path"]] = state
        elif name.startswith("rename") and int(result) == 0:
            source, target = PATH.findall(args)[:2]
            if not source.endswith(".tmp"):
                continue
            renames += 1
            state = closed.get(source)
            if not state or not state["written"] or not state["flushed"]:
                problems.append("%s renamed without a flush after its last write" % source)
            pending.append(target)
    problems += ["%s: its folder was not flushed after the rename" % p for p in pending]
    return problems, renames


def main():
    problems, renames = check(trace(sys.argv[1]))
    for problem in problems:
        print(problem)
    print("%d renames of a temporary file, %d problems" % (renames, len(problems)))
    return 1 if problems or renames < 4 else 0


if __name__ == "__main__":
    sys.exit(main())
