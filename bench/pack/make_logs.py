"""Writes thread logs for the packing benchmark: 2channel message lines in
Shift-JIS, of the kind and mix a browser keeps, from a fixed seed.

    make_logs.py set FOLDER TOTAL_MB FILES   FILES logs of about equal size
    make_logs.py one PATH SIZE_MB            one log of the given size
"""
import random
import sys
from pathlib import Path

WORDS = (
    "スレ 立て 乙 それは ない わ ワロタ 本当に これ あれ 今日 明日 昨日 雨 "
    "電車 会社 学校 ゲーム 新作 発売 予約 値段 高い 安い 買った 売って 面白い "
    "つまらない 名無し 通りすがり 初心者 質問 回答 情報 ソース キボンヌ 激しく 同意 "
    "禿同 既出 ガイシュツ 逝って よし オマエモナー モナー ギコ しぃ 厨房 工房 "
    "携帯 パソコン ネット 回線 遅い 速い 鯖 落ち 復活 保守 あげ さげ"
).split()
ASCII = "age sage test PC USB P/ECE DAT zip ok www lol 2ch http ttp".split()
NAMES = ["名無しさん", "名無しさん@お腹いっぱい。", "動け動けウゴウゴ２ちゃんねる", "ななしさん"]


def message(rng, number, title):
    name = rng.choice(NAMES)
    mail = rng.choice(["", "", "sage", "age"])
    date = "2002/%02d/%02d %02d:%02d ID:%08x" % (
        rng.randint(1, 12), rng.randint(1, 28), rng.randint(0, 23), rng.randint(0, 59),
        rng.getrandbits(32))
    parts = []
    if number > 1 and rng.random() < 0.4:
        parts.append("&gt;&gt;%d" % rng.randint(1, number - 1))
    for _ in range(rng.randint(1, 6)):
        words = rng.choices(WORDS, k=rng.randint(3, 14))
        if rng.random() < 0.3:
            words.append(rng.choice(ASCII))
        parts.append("".join(words) + rng.choice(["。", "、", "！", "？", "…", ""]))
    body = " <br> ".join(parts)
    line = "%s<>%s<>%s<> %s <>%s\n" % (name, mail, date, body, title)
    return line.encode("cp932")


def write_log(path, size, rng):
    title = "".join(rng.choices(WORDS, k=4)) + "スレ Part%d" % rng.randint(1, 99)
    with open(path, "wb") as f:
        written = 0
        number = 1
        while written < size:
            block = b"".join(message(rng, number + k, title if number + k == 1 else "")
                             for k in range(256))
            number += 256
            block = block[: size - written]
            f.write(block)
            written += len(block)


def main(argv):
    rng = random.Random(20021217)
    if argv[1] == "set":
        folder, total, files = Path(argv[2]), float(argv[3]), int(argv[4])
        folder.mkdir(parents=True, exist_ok=True)
        each = int(total * 1024 * 1024 / files)
        for i in range(files):
            write_log(folder / ("%010d.dat" % (1030000000 + i * 3571)), each, rng)
    elif argv[1] == "one":
        write_log(Path(argv[2]), int(float(argv[3]) * 1024 * 1024), rng)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
