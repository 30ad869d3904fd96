"""Checks a compressed copy's archive against the logs that went into it.

The folder holds archive.zip and manifest.txt, one line per entry in order:
the entry name's bytes in hex, and the file holding the log's bytes.
"""
import sys
import zipfile
from pathlib import Path


def main(folder):
    folder = Path(folder)
    expected = []
    for line in (folder / "manifest.txt").read_text().splitlines():
        name_hex, file = line.split()
        expected.append((bytes.fromhex(name_hex), (folder / file).read_bytes()))

    failures = []
    with zipfile.ZipFile(folder / "archive.zip") as zf:
        bad = zf.testzip()
        if bad is not None:
            failures.append(f"bad CRC in {bad!r}")
        if zf.comment:
            failures.append("the archive has a comment")
        infos = zf.infolist()
        if len(infos) != len(expected):
            failures.append(f"{len(infos)} entries, expected {len(expected)}")
        for info, (name, data) in zip(infos, expected):
            # Names without the UTF-8 flag come back decoded as code page 437.
            raw = info.filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437")
            if raw != name:
                failures.append(f"entry name {raw!r}, expected {name!r}")
            if info.compress_type != zipfile.ZIP_DEFLATED:
                failures.append(f"{name!r}: method {info.compress_type}")
            if info.date_time != (1980, 0, 0, 0, 0, 0):
                failures.append(f"{name!r}: date {info.date_time}")
            if info.extra or info.comment:
                failures.append(f"{name!r}: extra field or comment")
            if zf.read(info) != data:
                failures.append(f"{name!r}: data differ from the log")
    for f in failures:
        print("check_zip:", f, file=sys.stderr)
    print(f"check_zip: {len(expected)} entries checked, {len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
