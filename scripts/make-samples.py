#!/usr/bin/env python3
"""Writes a small tree of synthetic 2channel thread logs for trying ミレロ out.

    make-samples.py FOLDER

FOLDER gets one subfolder per board (Log/2ch/<board>/) with a few thread
logs each, named by ten-digit thread numbers as a browser names them. The
logs are Shift-JIS text, one message per line in the five-field form
"name<>mail<>date<>body<>title", the title on the first line only. Among
them are a thread whose first message is long, one whose title holds
character entities and tags, and one in a folder that is not a board.

The content is made up from a fixed seed, so every run writes the same
bytes. Existing files are left alone.
"""

import os
import random
import sys
import time

BOARDS = {
    "pda": [
        "P/ECE総合スレッド Part12",
        "【携帯】P/ECEでゲームを作ろう【ゲーム機】",
        "&quot;P/ECE&quot; &amp; <b>USB</b> &lt;転送&gt;の質問",
        "P/ECEで2chのログを読むスレ",
    ],
    "game": [
        "レトロゲーム雑談スレ",
        "携帯ゲーム機の思い出を語ろう",
        "自作ゲーム晒しスレ ３本目",
    ],
    "prog": [
        "C++相談室 part15",
        "初心者のための質問スレ",
        "ファイル圧縮アルゴリズムについて",
    ],
}

NAMES = ["名無しさん", "名無しさん＠お腹いっぱい。", "P/ECE使い", "774"]
MAILS = ["sage", "", "age", "sage"]
WORDS = [
    "P/ECE", "ログ", "転送", "です", "ます", "でも", "なるほど", "ありがとう",
    "圧縮", "USB", "フラッシュ", "容量", "ファイル", "スレ", "2ch", "ゲーム",
    "作った", "動いた", "どうやって", "わからん", "w", "。", "、", "！", "？",
]

BASE_TIME = 1040000000  # late 2002


def date_text(rng, n):
    t = BASE_TIME + n * 3600 + rng.randrange(3600)
    return time.strftime("%Y/%m/%d %H:%M", time.gmtime(t))


def body(rng, words):
    parts = []
    for i in range(words):
        parts.append(rng.choice(WORDS))
        if rng.random() < 0.08:
            parts.append(" <br> ")
    if rng.random() < 0.3:
        parts.insert(0, "&gt;&gt;%d " % rng.randrange(1, 50))
    return "".join(parts)


def thread(rng, title, messages, long_first=False):
    """A log of `messages` lines. With long_first, the first message runs to
    about 2,900 bytes, close to what the program reads of a first line
    (3,071 bytes), so that its title still shows."""
    lines = []
    for n in range(messages):
        i = rng.randrange(len(NAMES))
        head = "%s<>%s<>%s<> " % (NAMES[i], MAILS[i], date_text(rng, n))
        tail = " <>%s" % (title if n == 0 else "")
        text = body(rng, rng.randrange(5, 60))
        if long_first and n == 0:
            while len((head + text + tail).encode("cp932")) < 2900:
                text += body(rng, 10)
        lines.append(head + text + tail)
    return ("\n".join(lines) + "\n").encode("cp932")


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: make-samples.py FOLDER\n")
        return 2
    root = sys.argv[1]
    rng = random.Random(20021217)
    written = 0
    number = 1039000000
    for board, titles in BOARDS.items():
        folder = os.path.join(root, "Log", "2ch", board)
        os.makedirs(folder, exist_ok=True)
        for k, title in enumerate(titles):
            number += rng.randrange(1000, 90000)
            data = thread(rng, title, rng.randrange(20, 300),
                          long_first=(board == "pda" and k == 1))
            path = os.path.join(folder, "%d.dat" % number)
            if not os.path.exists(path):
                with open(path, "wb") as f:
                    f.write(data)
                written += 1
    # A log outside the boards, as a browser keeps for a thread it saved by hand.
    other = os.path.join(root, "Log", "保存")
    os.makedirs(other, exist_ok=True)
    path = os.path.join(other, "1038000000.dat")
    if not os.path.exists(path):
        with open(path, "wb") as f:
            f.write(thread(rng, "過去ログ倉庫から拾ったスレ", 40))
        written += 1
    print("make-samples: %d logs written under %s" % (written, root))
    return 0


if __name__ == "__main__":
    sys.exit(main())
