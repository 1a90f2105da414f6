#!/usr/bin/env python3
"""Counts the file work in a trace of "strace -f -e trace=<file calls>": opens
of files under the given folders (libraries, fonts and system files are not
counted, being elsewhere), syncs of any file, and renames into the folders.
Prints "opens syncs renames", each divided by the number of jobs.

Usage: syscalls.py TRACE JOBS FOLDER...
"""
import re
import sys

OPENS = {"open", "openat", "openat2", "creat"}
SYNCS = {"fsync", "fdatasync", "sync_file_range", "sync", "syncfs"}
RENAMES = {"rename", "renameat", "renameat2"}

# "1234  openat(AT_FDCWD, "/path", ...) = 3", the pid present with -f; a call
# another thread interrupted goes on in a "<... openat resumed>" line, which
# is not counted again.
CALL = re.compile(r'^(?:\[pid\s+)?\d*\]?\s*(\w+)\((.*)$')
PATH = re.compile(r'"((?:[^"\\]|\\.)*)"')


def count(trace, folders):
    opens = syncs = renames = 0
    with open(trace, errors="replace") as lines:
        for line in lines:
            call = CALL.match(line)
            if not call:
                continue
            name, args = call.groups()
            paths = PATH.findall(args)
            mine = any(p.startswith(f) for p in paths for f in folders)
            if name in OPENS and mine:
                opens += 1
            elif name in SYNCS:
                syncs += 1
            elif name in RENAMES and mine:
                renames += 1
    return opens, syncs, renames


def main():
    trace, jobs, folders = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    folders = [f.rstrip("/") + "/" for f in folders]
    opens, syncs, renames = count(trace, folders)
    jobs = max(jobs, 1)
    print(f"{opens / jobs:.2f} {syncs / jobs:.2f} {renames / jobs:.2f}")


if __name__ == "__main__":
    main()
