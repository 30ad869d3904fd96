#!/usr/bin/env python3
"""Writes the user's readme.txt: the UTF-8 template with the version filled
in, as Shift-JIS (code page 932) with CR LF line ends.

    make-readme.py TEMPLATE OUT VERSION DATE
"""

import sys


def main():
    template, out, version, date = sys.argv[1:5]
    with open(template, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("@MIRERO_VERSION@", version).replace("@MIRERO_DATE@", date)
    if "@" in text:
        sys.exit("make-readme: unknown placeholder left in " + template)
    data = text.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp932")
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
