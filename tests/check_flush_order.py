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
                        program, "--gtest_filter=DurableWrites.EachKindGoesThroughTheOneWriterAndAFullDiskIsToldOnce"],
                       check=True, stdout=subprocess.DEVNULL, timeout=120,
                       # LeakSanitizer cannot run under ptrace: the sanitizer build leaves leaks to its own run.
                       env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
        with open(log) as f:
            return [m.groups() for m in map(CALL.match, f) if m]


def check(calls):
    """What is wrong with the renames, one line each, and how many there were."""
    problems, pending, renames = [], [], 0
    files, closed = {}, {}   # fd -> [path, flushed since its last write]; path -> that pair at its close
    for name, args, result in calls:
        fd = int(args.split(",")[0]) if args[:1].isdigit() else None
        if name == "openat" and int(result) >= 0:
            files[int(result)] = [PATH.search(args).group(1), False]
        elif name == "write" and fd in files:
            files[fd][1] = False
        elif name in ("fsync", "fdatasync") and fd in files and int(result) == 0:
            files[fd][1] = True
            pending = [target for target in pending if os.path.dirname(target) != files[fd][0]]
        elif name == "close" and fd in files:
            path, flushed = files.pop(fd)
            closed[path] = flushed
        elif name.startswith("rename") and int(result) == 0 and PATH.findall(args)[0].endswith(".tmp"):
            source, target = PATH.findall(args)[:2]
            renames += 1
            if not closed.get(source):
                problems.append("%s renamed without a flush after its last write" % source)
            pending.append(target)
    return problems + ["%s: its folder was not flushed after the rename" % p for p in pending], renames


def main():
    problems, renames = check(trace(sys.argv[1]))
    for problem in problems:
        print(problem)
    print("%d renames of a temporary file, %d problems" % (renames, len(problems)))
    return 1 if problems or renames < 4 else 0


if __name__ == "__main__":
    sys.exit(main())
