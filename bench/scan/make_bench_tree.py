#!/usr/bin/env python3
"""Writes a log folder like a 2channel browser's, for the scan benchmark.

    make_bench_tree.py OUTDIR [--logs N] [--board-size M] [--seed S]

OUTDIR/2ch/<category>/<board>/<thread number>.dat, N logs (default 20000) in
boards of about M (default 300), each board with an index file beside its
logs as a browser keeps one. Every log is a few dozen messages, tens of KB in
all; its first line is a few hundred bytes of Shift-JIS text with the four
"<>" separators and the thread's title at the end. Folder and file names are
ASCII. The same arguments always give the same tree; a finished tree is
marked with OUTDIR/.complete and left alone when asked for again.
"""
import argparse
import os
import random
import shutil

NAMES = ["名無しさん", "名無しさん@お腹いっぱい。", "ＮＡＭＥ", "以下、名無しにかわりましてＶＩＰがお送りします",
         "<b>トリップ</b>◆abcDEF123"]
MAILS = ["", "sage", "age", "sage sage"]
WORDS = ["今日は", "天気が", "良いので", "ＰＤＡ", "を持って", "散歩に", "出かけた。", "ログを", "転送して",
         "電車の中で", "読んでいる。", "&gt;&gt;12", "それは", "違うと思う", "ｷﾀ━━━(ﾟ∀ﾟ)━━━!!", "<br>",
         "http://www.example.jp/", "漢字", "かな", "カタカナ", "１２３", "ABC", "&amp;", "「括弧」", "…"]
TITLES = ["【雑談】", "【質問】", "【速報】", "総合スレ", "について語るスレ", "Part", "ｽﾚ", "P/ECE", "ハード",
          "ソフト", "ゲーム", "ニュース", "プログラム", "携帯機", "電子書籍", "２ちゃんねる", "ログ", "ビューア"]
WEEK = "月火水木金土日"


def message(rng, number, title=""):
    name = rng.choice(NAMES)
    mail = rng.choice(MAILS)
    day = rng.randrange(1, 29)
    date = (f"2004/{rng.randrange(1, 13):02d}/{day:02d}({WEEK[day % 7]}) "
            f"{rng.randrange(24):02d}:{rng.randrange(60):02d}:{rng.randrange(60):02d} ID:{rng.getrandbits(32):08x}")
    body = []
    size = 0
    target = rng.randrange(180, 420)
    while size < target:
        w = rng.choice(WORDS)
        body.append(w)
        size += len(w.encode("cp932"))
    return f"{name}<>{mail}<>{date}<> {' '.join(body)} <>{title}\n"


def thread_title(rng, number):
    parts = rng.sample(TITLES, rng.randrange(2, 5))
    return "".join(parts) + f" {number % 97 + 1}"


def build(out, logs, board_size, seed):
    rng = random.Random(seed)
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(out)
    boards = max(1, (logs + board_size - 1) // board_size)
    # A pool of later messages, encoded once; each log draws from it.
    pool = [message(rng, i).encode("cp932") for i in range(400)]
    written = 0
    for b in range(boards):
        category = os.path.join(out, "2ch", f"category{b % 12:02d}")
        board = os.path.join(category, f"board{b:03d}")
        os.makedirs(board)
        count = min(board_size, logs - written)
        lines = []
        for t in range(count):
            number = 1070000000 + b * 100000 + t * 37
            title = thread_title(rng, number)
            first = message(rng, 1, title).encode("cp932")
            size = rng.randrange(10_000, 60_000)
            chunks = [first]
            total = len(first)
            while total < size:
                c = pool[rng.randrange(len(pool))]
                chunks.append(c)
                total += len(c)
            with open(os.path.join(board, f"{number}.dat"), "wb") as f:
                f.write(b"".join(chunks))
            lines.append(f"{number}.dat\t{title}\t{len(chunks)}\n")
        with open(os.path.join(board, "Folder.idx"), "wb") as f:
            f.write("".join(lines).encode("cp932"))
        written += count
    with open(os.path.join(out, ".complete"), "w") as f:
        f.write(f"{logs} {board_size} {seed}\n")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("out")
    p.add_argument("--logs", type=int, default=20000)
    p.add_argument("--board-size", type=int, default=300)
    p.add_argument("--seed", type=int, default=2002)
    a = p.parse_args()
    stamp = os.path.join(a.out, ".complete")
    want = f"{a.logs} {a.board_size} {a.seed}\n"
    if os.path.exists(stamp) and open(stamp).read() == want:
        return
    build(a.out, a.logs, a.board_size, a.seed)


if __name__ == "__main__":
    main()
