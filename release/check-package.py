#!/usr/bin/env python3
"""Checks a release package: exactly mirero.exe and readme.txt; the program
a stripped 32-bit Windows GUI program; the readme Shift-JIS (code page 932)
with CR LF line ends and the sections a user looks for.

    check-package.py ZIP

Prints each fault and exits 1 when there is one.
"""

import struct
import sys
import zipfile

SECTIONS = ["■ 概要", "■ 動作環境", "■ インストールと削除", "■ 使い方", "■ 注意", "■ 履歴"]
MENTIONS = ["pieceif.dll", "mirero.ini", "Esc", "圧縮ﾌｧｲﾙ名", "8.3", "容量が一杯"]


def pe_facts(exe):
    """(machine, subsystem, section names) of a PE image."""
    pe = struct.unpack_from("<I", exe, 0x3C)[0]
    if exe[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE image")
    machine, sections, _, symbols, _, optional_size = struct.unpack_from("<HHIIIH", exe, pe + 4)
    optional = pe + 24
    subsystem = struct.unpack_from("<H", exe, optional + 68)[0]
    table = optional + optional_size
    names = [exe[table + 40 * i:table + 40 * i + 8].rstrip(b"\0").decode("latin-1")
             for i in range(sections)]
    return machine, subsystem, names, symbols


def main():
    faults = []
    with zipfile.ZipFile(sys.argv[1]) as z:
        names = sorted(z.namelist())
        if names != ["mirero.exe", "readme.txt"]:
            faults.append("the package holds %s, not exactly mirero.exe and readme.txt" % names)
        exe = z.read("mirero.exe") if "mirero.exe" in names else b""
        readme = z.read("readme.txt") if "readme.txt" in names else b""

    if exe:
        machine, subsystem, sections, symbols = pe_facts(exe)
        if machine != 0x14C:
            faults.append("mirero.exe is not a 32-bit x86 program (machine %#x)" % machine)
        if subsystem != 2:
            faults.append("mirero.exe is not a GUI program (subsystem %d)" % subsystem)
        debug = [s for s in sections if s.startswith(".debug") or s.startswith("/")]
        if debug or symbols:
            faults.append("mirero.exe is not stripped (sections %s, symbol table at %#x)" % (debug, symbols))

    if readme:
        try:
            text = readme.decode("cp932")
        except UnicodeDecodeError as e:
            faults.append("readme.txt is not code page 932: %s" % e)
            text = ""
        bare_lf = readme.count(b"\n") - readme.count(b"\r\n")
        bare_cr = readme.count(b"\r") - readme.count(b"\r\n")
        if bare_lf or bare_cr or not readme.endswith(b"\r\n"):
            faults.append("readme.txt has lines not ended by CR LF (%d LF, %d CR alone)" % (bare_lf, bare_cr))
        at = -1
        for s in SECTIONS:
            found = text.find(s)
            if found < 0:
                faults.append("readme.txt has no section %s" % s)
            elif found < at:
                faults.append("readme.txt has %s out of order" % s)
            at = max(at, found)
        for m in MENTIONS:
            if m not in text:
                faults.append("readme.txt does not mention %s" % m)

    for f in faults:
        print("check-package: " + f)
    if faults:
        sys.exit(1)
    print("check-package: %s is good" % sys.argv[1])


if __name__ == "__main__":
    main()
