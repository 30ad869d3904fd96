#!/usr/bin/env python3
"""Checks the layers of the program's code against the README's layout
table: each folder of the table above `tests/` includes only folders that
stand below it in the table (a quoted include names its folder first,
"transfer/Copies.h"; the framework's headers <afx*.h> are framework/'s and
<pieceif.h> is pieceif/'s).

    layers.py ROOT

Prints each include that reaches up or sideways, and exits 1 when there is
one.
"""

import os
import re
import sys

root = sys.argv[1]
readme = open(os.path.join(root, "README.md"), encoding="utf-8").read()
table = readme[readme.index("| Folder | What it holds |"):]
folders = []
for line in table.splitlines()[2:]:
    m = re.match(r"\| `([a-z]+)/` \|", line)
    if not line.startswith("|"):
        break
    if m:
        folders.append(m.group(1))
folders = folders[:folders.index("tests")] if "tests" in folders else folders
rank = {f: i for i, f in enumerate(folders)}

include = re.compile(r'^\s*#\s*include\s+(?:"([a-z]+)/[^"]*"|<(afx[a-z]*|pieceif)\.h>)')
faults = []
for folder in folders:
    for top, _, files in os.walk(os.path.join(root, folder)):
        for name in sorted(files):
            if not name.endswith((".c", ".cpp", ".h", ".rc")):
                continue
            path = os.path.join(top, name)
            for n, line in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
                m = include.match(line)
                if not m:
                    continue
                target = m.group(1) or ("framework" if m.group(2).startswith("afx") else "pieceif")
                if target == folder or target not in rank:
                    continue
                if rank[target] <= rank[folder]:
                    faults.append("%s:%d: %s/ includes %s/, which does not stand below it"
                                  % (os.path.relpath(path, root), n, folder, target))
if len(folders) < 2:
    faults.append("README.md: no layout table of the program's folders")
for f in faults:
    print(f)
sys.exit(1 if faults else 0)
