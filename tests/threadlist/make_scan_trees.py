#!/usr/bin/env python3
"""Builds the folder trees that the scan tests search.

    make_scan_trees.py OUTDIR

Names are written as UTF-8 (Wine shows them to the program in code page 932),
log contents as Shift-JIS bytes. The trees are rebuilt from scratch on every
run, so OUTDIR holds nothing else.

Trees:
  basic/      the rules of the walk: subfolders, dot folders, a folder named
              like a log, upper-case and doubled extensions, a file named
              ".dat", logs the reader refuses, empty and shared titles,
              folders whose names end in a byte 0x5C
  many999/    999 logs
  many1000/   1000 logs
  folders/    1001 folders of one log each
  nested/     5 logs, a subfolder "sub" holding 1010 logs and another
              holding one
  loop/       a folder link back to its parent folder
  twodots/    two folder links to the folder itself
  links/      links to folders that are not above them: one beside, one
              outside the tree (links-outside/)
  devices/    files named like DOS devices (aux.dat, com1.dat, sub/AUX.DAT)
              beside real logs
  long/       a chain of long-named folders that outgrows a 259-byte path
"""
import os
import shutil
import sys


def line(title, body="本文です<br>二行目"):
    return f"名無しさん<>sage<>2004/01/02 03:04<> {body} <>{title}\n"


def write(path, text=None, raw=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        if raw is not None:
            f.write(raw)
        elif text is not None:
            f.write(text.encode("cp932"))


def basic(root):
    w = lambda rel, *a, **k: write(os.path.join(root, *rel.split("/")), *a, **k)
    w("plain.dat", line("plain") + line("", "second message"))
    w("スレ一覧/日本語.dat", line("日本語のスレ"))
    w("スレ一覧/sub/deep.dat", line("deep"))
    w("スレ一覧/zz.dat", line("list-zz"))
    w(".hidden/h.dat", line("hidden"))
    w(".hidden/inner/hh.dat", line("hidden inner"))
    w("x.dat/inner.dat", line("inner"))
    w("UPPER.DAT", line("upper"))
    w("a.dat.bak", line("bak"))
    w(".dat", line("dotdat"))
    w(".dot.dat", line("dotfile"))
    w("empty.dat", raw=b"")
    w("refused.dat", line("refused").replace("<>", "|"))
    w("notitle.dat", "a<>b<>c<>d<>\n")
    w("same1.dat", line("same"))
    w("same2.dat", line("same"))
    w("readme.txt", line("text"))
    # 表 and ソ end in the byte 0x5C in code page 932.
    w("表/t.dat", line("hyou"))
    w("ソ/t.dat", line("so"))


def flat(root, count, prefix="log"):
    for i in range(count):
        write(os.path.join(root, f"{prefix}{i:04d}.dat"), line(f"{prefix} {i:04d}"))


def nested(root):
    flat(root, 5, "r")
    flat(os.path.join(root, "sub"), 1010, "s")
    write(os.path.join(root, "other", "o.dat"), line("other"))


def folders(root, count):
    for i in range(count):
        write(os.path.join(root, f"f{i:04d}", "t.dat"), line(f"folder {i:04d}"))


def loop(root):
    write(os.path.join(root, "a.dat"), line("loop a"))
    write(os.path.join(root, "sub", "b.dat"), line("loop b"))
    os.symlink("..", os.path.join(root, "sub", "back"))


def two_dots(root):
    write(os.path.join(root, "a.dat"), line("twodots a"))
    write(os.path.join(root, "sub", "b.dat"), line("twodots b"))
    os.symlink(".", os.path.join(root, "l1"))
    os.symlink(".", os.path.join(root, "l2"))


def links(root, outside):
    write(os.path.join(root, "a.dat"), line("links a"))
    write(os.path.join(root, "real", "r.dat"), line("links r"))
    os.symlink("real", os.path.join(root, "again"))
    write(os.path.join(outside, "o.dat"), line("outside o"))
    os.symlink(os.path.join("..", os.path.basename(outside)), os.path.join(root, "far"))


def devices(root):
    # Wine opens these names as devices whatever the folder; aux and com1
    # are serial ports, whose reads wait for ever.
    write(os.path.join(root, "a.dat"), line("devices a"))
    write(os.path.join(root, "aux.dat"), line("aux"))
    write(os.path.join(root, "com1.dat"), line("com1"))
    write(os.path.join(root, "sub", "AUX.DAT"), line("AUX"))
    write(os.path.join(root, "sub", "b.dat"), line("devices b"))


def long_chain(root):
    # Each level adds 61 bytes; a log at every level, and one with a long
    # file name beside it.
    d = root
    for level in range(1, 7):
        d = os.path.join(d, f"{level}" + "d" * 59)
        write(os.path.join(d, "t.dat"), line(f"level {level}"))
        write(os.path.join(d, "n" * 120 + ".dat"), line(f"long name {level}"))


def main():
    out = sys.argv[1]
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(out)
    basic(os.path.join(out, "basic"))
    flat(os.path.join(out, "many999"), 999)
    flat(os.path.join(out, "many1000"), 1000)
    folders(os.path.join(out, "folders"), 1001)
    nested(os.path.join(out, "nested"))
    loop(os.path.join(out, "loop"))
    two_dots(os.path.join(out, "twodots"))
    links(os.path.join(out, "links"), os.path.join(out, "links-outside"))
    devices(os.path.join(out, "devices"))
    long_chain(os.path.join(out, "long"))


if __name__ == "__main__":
    main()
