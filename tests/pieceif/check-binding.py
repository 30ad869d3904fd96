#!/usr/bin/env python3
"""Checks that a program binds to a pieceif.dll: every function the
program imports from pieceif.dll is one that the library exports by that
name, so the loader leaves no import unbound. Prints both tables.

    check-binding.py PROGRAM LIBRARY

Exits 1 with the unbound names when there are any.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "release"))
import pe  # noqa: E402


def main():
    program, library = sys.argv[1:3]
    with open(program, "rb") as f:
        imports = {d.lower(): n for d, n in pe.PeImage(f.read()).imports().items()}.get("pieceif.dll", [])
    with open(library, "rb") as f:
        exports = pe.PeImage(f.read()).exports()
    print("check-binding: %s imports from pieceif.dll: %s" % (os.path.basename(program), " ".join(imports)))
    print("check-binding: %s exports: %s" % (library, " ".join(exports)))
    unbound = [n for n in imports if n not in exports]
    if not imports or unbound:
        sys.exit("check-binding: unbound imports: %s" % (" ".join(unbound) or "none from pieceif.dll at all"))


if __name__ == "__main__":
    main()
