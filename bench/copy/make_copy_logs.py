#!/usr/bin/env python3
"""Writes a folder of thread logs for the copy benchmark, from a fixed seed.

    make_copy_logs.py FOLDER LOGS MEGABYTES [--seed S]

LOGS logs of MEGABYTES million bytes in all, each between 0.3 and 1.7 times
the mean size, named like a browser's logs by a ten-digit thread number
(no two share their first eight digits, so a plain copy meets no name
clash). Every log is 2channel message lines in Shift-JIS, its first line
with the thread's title. A log repeats a handful of phrases of its own, so
that the archive of 2,000 logs of 20 MB fits the 2 MiB flash (about 13 to 1;
logs as a browser keeps them shrink about 4 to 1). The same arguments always
give the same files; a finished folder is marked with FOLDER/.complete and
left alone when asked for again.
"""
import argparse
import os
import random
import shutil

NAME = "名無しさん"
WORDS = ["今日は", "天気が", "良いので", "ＰＤＡ", "を持って", "散歩に", "出かけた。", "ログを", "転送して",
         "電車の中で", "読んでいる。", "&gt;&gt;12", "それは", "違うと思う", "ｷﾀ━━━(ﾟ∀ﾟ)━━━!!", "<br>"]
PHRASES_PER_LOG = 6


def message(rng, number, phrases, title=""):
    date = f"2004/05/{1 + number // 300:02d} {number // 60 % 24:02d}:{number % 60:02d}"
    body = " <br> ".join(rng.choice(phrases) for _ in range(rng.randrange(1, 4)))
    return f"{NAME}<>sage<>{date}<> {body} <>{title}\n".encode("cp932")


def build(out, logs, megabytes, seed):
    rng = random.Random(seed)
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(out)
    mean = megabytes * 1_000_000 / logs
    for i in range(logs):
        phrases = ["".join(rng.choices(WORDS, k=rng.randrange(3, 9))) for _ in range(PHRASES_PER_LOG)]
        size = int(mean * rng.uniform(0.3, 1.7))
        lines = [message(rng, 1, phrases, f"ベンチ用スレッド その{i + 1}")]
        total = len(lines[0])
        number = 2
        while total < size:
            lines.append(message(rng, number, phrases))
            total += len(lines[-1])
            number += 1
        with open(os.path.join(out, f"{1070000000 + i * 3701}.dat"), "wb") as f:
            f.write(b"".join(lines))
    with open(os.path.join(out, ".complete"), "w") as f:
        f.write(f"{logs} {megabytes} {seed}\n")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("out")
    p.add_argument("logs", type=int)
    p.add_argument("megabytes", type=float)
    p.add_argument("--seed", type=int, default=1217)
    a = p.parse_args()
    stamp = os.path.join(a.out, ".complete")
    want = f"{a.logs} {a.megabytes} {a.seed}\n"
    if os.path.exists(stamp) and open(stamp).read() == want:
        return
    build(a.out, a.logs, a.megabytes, a.seed)


if __name__ == "__main__":
    main()
