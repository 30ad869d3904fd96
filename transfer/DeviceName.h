// File names for the handheld and for the entries of the zip archive.
#pragma once

#include <afxstr.h>

// The last component of `path` (base name and extension), byte for byte:
// the name of a log's entry in the compressed copy's archive. Empty when
// `path` ends in a separator.
CString lastComponent(const char* path);

// The last component of `path` as the short lowercase name the handheld's
// flash file system takes: at most 8 characters of [0-9a-z_], then a dot and
// at most 3 more when there is an extension. Characters outside that set
// become "_" (a double-byte character gives two), and an empty base name
// becomes eight underscores.
CString makeDeviceName(const char* path);
