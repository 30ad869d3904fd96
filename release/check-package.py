#!/usr/bin/env python3
"""Checks a release package: exactly mirero.exe, readme.txt,
emulator/pieceif.dll and emulator/pfitool.exe; the program a stripped
32-bit Windows GUI program that imports from pieceif.dll exactly the three
names the handheld's own library exports (_ismInit@0, _ismPFFSWrite@8,
_ismExit@0), the library a stripped 32-bit DLL that exports them, pfitool a
stripped 32-bit console program; all made for Windows XP SP3 and later
(their headers allow 5.1, and they import nothing that XP SP3's system
libraries lack); the readme Shift-JIS (code page 932) with CR LF line ends
and the sections and mentions a user looks for.

    check-package.py ZIP

Prints each fault and exits 1 when there is one.
"""

import os
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe  # noqa: E402

CONTENTS = ["emulator/pfitool.exe", "emulator/pieceif.dll", "mirero.exe", "readme.txt"]
# The functions the program imports from pieceif.dll, by the names the
# handheld's own library exports them under.
DEVICE_FUNCTIONS = ["_ismExit@0", "_ismInit@0", "_ismPFFSWrite@8"]
SECTIONS = ["■ 概要", "■ 動作環境", "■ インストールと削除", "■ 使い方",
            "■ エミュレータで使うとき", "■ イメージファイルを見る（pfitool）", "■ 注意", "■ 履歴",
            "■ 連絡先・著作権"]
MENTIONS = ["pieceif.dll", "mirero.ini", "Esc", "圧縮ﾌｧｲﾙ名", "8.3", "容量が一杯",
            "Windows XP SP3 以降", "Enter キー", "1000 件", "初期選択は「いいえ」", "日本語 → ______.zip",
            "2chlog.zip", "emulator", "piece.pfi", "PIECEIF_IMAGE", "置かないでください",
            "入手したページ", "pfitool list", "pfitool check", "pfitool extract",
            "pfitool add", "pfitool delete", "終了コード",
            "VirtualStore", "Thread-Log.DAT → thread_l.dat", "ミレロは起動しません"]

XP = (5, 1)
# The system libraries of Windows XP SP3 that a program may import from.
XP_LIBRARIES = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "advapi32.dll",
                "comctl32.dll", "comdlg32.dll", "ole32.dll", "oleaut32.dll", "shlwapi.dll",
                "version.dll", "winmm.dll", "ws2_32.dll", "msvcrt.dll", "ntdll.dll"}
# Functions of those libraries that came after XP SP3 (Vista and later), as
# a threading library or a newer runtime would import them.
AFTER_XP = {
    "kernel32.dll": {
        "GetTickCount64", "InitializeCriticalSectionEx", "InitializeConditionVariable",
        "SleepConditionVariableCS", "SleepConditionVariableSRW", "WakeConditionVariable",
        "WakeAllConditionVariable", "InitializeSRWLock", "AcquireSRWLockExclusive",
        "AcquireSRWLockShared", "ReleaseSRWLockExclusive", "ReleaseSRWLockShared",
        "TryAcquireSRWLockExclusive", "TryAcquireSRWLockShared", "InitOnceExecuteOnce",
        "InitOnceBeginInitialize", "InitOnceComplete", "FlsAlloc", "FlsFree", "FlsGetValue",
        "FlsSetValue", "GetFileInformationByHandleEx", "SetFileInformationByHandle",
        "GetFinalPathNameByHandleA", "GetFinalPathNameByHandleW", "CreateSymbolicLinkA",
        "CreateSymbolicLinkW", "CompareStringEx", "LCMapStringEx", "GetLocaleInfoEx",
        "GetUserDefaultLocaleName", "CreateEventExA", "CreateEventExW", "CreateMutexExA",
        "CreateMutexExW", "CreateSemaphoreExA", "CreateSemaphoreExW", "QueryFullProcessImageNameA",
        "QueryFullProcessImageNameW", "CancelIoEx", "GetSystemTimePreciseAsFileTime",
        "GetCurrentProcessorNumber", "GetThreadId", "GetErrorMode", "SetThreadErrorMode",
    },
    "user32.dll": {"SetProcessDPIAware", "ChangeWindowMessageFilter", "ChangeWindowMessageFilterEx",
                   "SetProcessDpiAwarenessContext", "GetDpiForWindow"},
    "shell32.dll": {"SHGetKnownFolderPath", "SHCreateItemFromParsingName"},
    "advapi32.dll": {"RegGetValueA", "RegGetValueW", "RegDeleteTreeA", "RegDeleteTreeW"},
}


def after_xp(dll, function):
    """True when XP SP3's library `dll` lacks `function`. Its runtime
    (msvcrt.dll 7.0) has no checked "_s" functions and no _wassert."""
    if dll == "msvcrt.dll":
        return function.endswith("_s") or function == "_wassert"
    return function in AFTER_XP.get(dll, set())


def xp_faults(label, image, own_libraries):
    faults = []
    for field, version in (("operating system", image.os_version), ("subsystem", image.subsystem_version)):
        if version > XP:
            faults.append("%s asks for %s version %d.%d, above Windows XP's 5.1" % ((label, field) + version))
    for dll, functions in sorted(image.imports().items()):
        name = dll.lower()
        if name in own_libraries:
            continue
        if name not in XP_LIBRARIES:
            faults.append("%s imports %s, which is no system library of Windows XP SP3" % (label, dll))
            continue
        later = [f for f in functions if after_xp(name, f)]
        if later:
            faults.append("%s imports from %s what Windows XP SP3 lacks: %s" % (label, dll, ", ".join(later)))
    return faults


# What a member is: a GUI program, a console program or a DLL, and the
# subsystem a program's header names.
GUI, CONSOLE, DLL = "a GUI program", "a console program", "a DLL"
SUBSYSTEMS = {GUI: 2, CONSOLE: 3}


def binary_faults(label, data, kind):
    try:
        image = pe.PeImage(data)
    except ValueError as e:
        return ["%s: %s" % (label, e)], None
    faults = []
    if image.machine != 0x14C:
        faults.append("%s is not 32-bit x86 (machine %#x)" % (label, image.machine))
    if image.is_dll != (kind == DLL):
        faults.append("%s is %s" % (label, "not a DLL" if kind == DLL else "a DLL"))
    if kind in SUBSYSTEMS and image.subsystem != SUBSYSTEMS[kind]:
        faults.append("%s is not %s (subsystem %d)" % (label, kind, image.subsystem))
    debug = [s for s in image.section_names if s.startswith(".debug") or s.startswith("/")]
    if debug or image.symbols:
        faults.append("%s is not stripped (sections %s, symbol table at %#x)" % (label, debug, image.symbols))
    return faults, image


def readme_faults(readme):
    faults = []
    try:
        text = readme.decode("cp932")
    except UnicodeDecodeError as e:
        return ["readme.txt is not code page 932: %s" % e]
    bare_lf = readme.count(b"\n") - readme.count(b"\r\n")
    bare_cr = readme.count(b"\r") - readme.count(b"\r\n")
    if bare_lf or bare_cr or not readme.endswith(b"\r\n"):
        faults.append("readme.txt has lines not ended by CR LF (%d LF, %d CR alone)" % (bare_lf, bare_cr))
    lines = text.split("\r\n")
    at = -1
    for s in SECTIONS:
        found = lines.index(s) if s in lines else -1
        if found < 0:
            faults.append("readme.txt has no section %s (a line of its own)" % s)
        elif found < at:
            faults.append("readme.txt has %s out of order" % s)
        at = max(at, found)
    for m in MENTIONS:
        if m not in text:
            faults.append("readme.txt does not mention %s" % m)
    return faults


def main():
    faults = []
    with zipfile.ZipFile(sys.argv[1]) as z:
        names = sorted(n for n in z.namelist() if not n.endswith("/"))
        if names != CONTENTS:
            faults.append("the package holds %s, not exactly %s" % (names, CONTENTS))
        member = {n: z.read(n) for n in names if n in CONTENTS}

    images = {}
    for name, kind in (("mirero.exe", GUI), ("emulator/pieceif.dll", DLL), ("emulator/pfitool.exe", CONSOLE)):
        if name in member:
            found, images[name] = binary_faults(name, member[name], kind)
            faults += found
    exe, dll, tool = (images.get(n) for n in ("mirero.exe", "emulator/pieceif.dll", "emulator/pfitool.exe"))
    if exe:
        faults += xp_faults("mirero.exe", exe, {"pieceif.dll"})
        imported = sorted({d.lower(): f for d, f in exe.imports().items()}.get("pieceif.dll", []))
        if imported != DEVICE_FUNCTIONS:
            faults.append("mirero.exe imports %s from pieceif.dll, not exactly %s (the handheld's library "
                          "exports those names)" % (imported, DEVICE_FUNCTIONS))
    if dll:
        faults += xp_faults("emulator/pieceif.dll", dll, set())
        missing = [f for f in DEVICE_FUNCTIONS if f not in dll.exports()]
        if missing:
            faults.append("emulator/pieceif.dll does not export %s" % missing)
    if tool:
        faults += xp_faults("emulator/pfitool.exe", tool, set())
    if "readme.txt" in member:
        faults += readme_faults(member["readme.txt"])

    for f in faults:
        print("check-package: " + f)
    if faults:
        sys.exit(1)
    print("check-package: %s is good" % sys.argv[1])


if __name__ == "__main__":
    main()
