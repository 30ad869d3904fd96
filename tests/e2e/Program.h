// What the scenarios know of the program they drive: its caption, its
// controls (the identifiers of its own resource header) and how long its
// start and its commands may take.
#pragma once

#include <windows.h>

#include "app/res/resource.h"

namespace e2e {

// The dialog's caption, in code page 932.
const char kTitle[] = "ミレロ";

enum Control {
    kFolder = IDC_FOLDER,
    kBrowse = IDC_BROWSE,
    kList = IDC_THREADLIST,
    kRefresh = IDC_REFRESH,
    kSelectAll = IDC_SELECTALL,
    kDeselectAll = IDC_DESELECTALL,
    kCopy = IDC_COPY,
    kZipCopy = IDC_ZIPCOPY,
    kZipName = IDC_ZIPNAME,
    kClose = ID_APP_EXIT,
};

const DWORD kStartMs = 30000;
const DWORD kCommandMs = 120000;

} // namespace e2e
