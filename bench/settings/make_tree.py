#!/usr/bin/env python3
"""Writes a log folder of small thread logs for the settings benchmark.

    make_tree.py FOLDER [--logs N]

N logs (default 20000) in boards of 500, board000/ board001/ ..., each log
a single accepted first line. An existing tree with the same number of logs
is kept.
"""
import argparse
import os
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--logs", type=int, default=20000)
    args = parser.parse_args()

    stamp = os.path.join(args.folder, ".logs")
    try:
        with open(stamp) as f:
            if int(f.read()) == args.logs:
                return 0
    except (OSError, ValueError):
        pass

    for i in range(args.logs):
        board = os.path.join(args.folder, "board%03d" % (i // 500))
        if i % 500 == 0:
            os.makedirs(board, exist_ok=True)
        line = "name<>sage<>2002/12/17 12:00<> body <>Thread %d\n" % i
        with open(os.path.join(board, "%d.dat" % (1000000000 + i)), "w") as f:
            f.write(line)
    with open(stamp, "w") as f:
        f.write(str(args.logs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
