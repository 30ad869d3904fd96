#!/usr/bin/env python3
"""Checks the resources of a built mirero.exe (the test build's or the
released one):

- the version resource, as Windows reads it for the file's properties
  (version_dump run under Wine): Japanese strings in code page 932 with the
  product name, the version, the About box's rights notice and the original
  file name, and no other strings;
- the dialog and the icon byte for byte as the build made them before the
  program had a version resource, and no resource beside those and the
  version resource.

    check-exe.py --wine WINE_RUN --dumper VERSION_DUMP --version VERSION EXE

Prints each fault and exits 1 when there is one.
"""

import argparse
import hashlib
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe  # noqa: E402

LANG_JAPANESE = 0x411
CODE_PAGE = 932
# The second line of the About box (app/MainDlg.cpp).
RIGHTS = "Copyright (C) 2002 The Mirero Project"

# SHA-256 of the dialog template 102, the icon image and the icon group 128
# (app/res/mirero.rc, mirero.ico) as the build made them before the program
# had a version resource. A deliberate change of the dialog or the icon
# records its new digests here.
DIALOG_AND_ICON = {
    (pe.RT_DIALOG, 102, LANG_JAPANESE): "5f61c55cdf1abde027ec742ec2a038559871c0ac66a4a48734e142cafb9fd088",
    (pe.RT_ICON, 1, LANG_JAPANESE): "6ed5ad2d6be9e3bf56a81526868f3a9a295a72b89defe63d765de27dd47b62a8",
    (pe.RT_GROUP_ICON, 128, LANG_JAPANESE): "a0c9d012e2bf6b2fe05c2d97cb5594d97cf2f539e97935c12abd7a3562f4d9bf",
}


def expected_version(version):
    """The lines version_dump prints for the program of this version
    (<major>.<two-digit minor>: 1.00 is the file version 1.0.0.0)."""
    major, minor = version.split(".")
    number = "%d.%d.0.0" % (int(major), int(minor))
    return [
        ("fixed.FileVersion", number),
        ("fixed.ProductVersion", number),
        ("fixed.FileFlags", "0"),
        ("fixed.FileOS", "40004"),  # VOS_NT_WINDOWS32
        ("fixed.FileType", "1"),  # VFT_APP
        ("fixed.FileSubtype", "0"),
        ("translation", "%04x %d" % (LANG_JAPANESE, CODE_PAGE)),
        ("string.FileDescription", "２ちゃんねるのスレッドログを P/ECE へ転送するツール"),
        ("string.FileVersion", version),
        ("string.InternalName", "mirero"),
        ("string.LegalCopyright", RIGHTS),
        ("string.OriginalFilename", "mirero.exe"),
        ("string.ProductName", "ミレロ"),
        ("string.ProductVersion", version),
    ]


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def version_faults(args):
    run = subprocess.run([args.wine, args.dumper, windows_path(args.exe)],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if run.returncode != 0:
        return ["the version resource cannot be read (exit %d): %s"
                % (run.returncode, run.stderr.decode("utf-8", "replace").strip())]
    try:
        text = run.stdout.decode("cp932")
    except UnicodeDecodeError as e:
        return ["the version strings are not code page 932: %s" % e]
    shown = [tuple(line.split("\t", 1)) for line in text.replace("\r\n", "\n").splitlines()]
    expected = expected_version(args.version)
    faults = []
    for key, value in expected:
        got = [v for k, v in shown if k == key]
        if got != [value]:
            faults.append("version resource %s is %s, not %r" % (key, got or "missing", value))
    for key, value in shown:
        if key not in dict(expected):
            faults.append("version resource has an unexpected %s %r" % (key, value))
    return faults


def resource_faults(args):
    with open(args.exe, "rb") as f:
        have = pe.PeImage(f.read()).resources()
    faults = []
    for key, digest in DIALOG_AND_ICON.items():
        if key not in have:
            faults.append("resource %s (type, name, language) is missing" % (key,))
        elif hashlib.sha256(have[key]).hexdigest() != digest:
            faults.append("resource %s differs from the dialog and icon before the version resource "
                          "(%d bytes, SHA-256 %s)" % (key, len(have[key]), hashlib.sha256(have[key]).hexdigest()))
    version = [k for k in have if k[0] == pe.RT_VERSION]
    if version != [(pe.RT_VERSION, 1, LANG_JAPANESE)]:
        faults.append("the version resources are %s, not one Japanese resource 1" % version)
    extra = sorted((k for k in have if k not in DIALOG_AND_ICON and k[0] != pe.RT_VERSION), key=str)
    if extra:
        faults.append("resources beside the dialog, the icon and the version: %s" % extra)
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--dumper", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("exe")
    args = parser.parse_args()
    faults = resource_faults(args) + version_faults(args)
    for f in faults:
        print("check-exe: " + f)
    if faults:
        sys.exit(1)
    print("check-exe: %s is good" % args.exe)


if __name__ == "__main__":
    main()
