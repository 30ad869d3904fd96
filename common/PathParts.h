// Splitting and joining of paths, judged character by character in the
// system's multibyte code page.
//
// The rules are those of the runtime's _splitpath and _makepath on Windows.
// The runtimes differ in how they judge the last character of a folder
// (some look at its last byte only, so that a double-byte character whose
// second byte is 0x5C passes for a backslash); these functions always judge
// whole characters and so give the same result everywhere.
#pragma once

#include <cstddef>

namespace pathparts {

enum {
    MAX_PATH_LEN = 260, // path buffers: 259 bytes and a terminator
    MAX_DRIVE_LEN = 3,  // "C:" and a terminator
};

// The four parts of a path. Each part is a terminated text; together they
// never exceed the length of the path that was split.
struct SplitPath {
    char drive[MAX_DRIVE_LEN];
    char dir[MAX_PATH_LEN];
    char fname[MAX_PATH_LEN];
    char ext[MAX_PATH_LEN];
};

// Splits `path` (at most 259 bytes are looked at) into its drive (an ASCII
// letter and a colon at the start), its folder (everything up to and including the
// last "\" or "/"), its base name and its extension (from the last "." of
// the last component to the end, dot included; empty when there is no dot).
void splitPath(const char* path, SplitPath* out);

// True when the terminated text `text` ends in "\" or "/" as a character of
// its own (the second byte of a double-byte character does not count).
bool endsInSeparator(const char* text);

// Joins the parts as _makepath does: the drive (a colon is added after a bare
// letter), the folder with a backslash after it unless it is empty or already
// ends in a separator, the base name, and the extension with a dot before it
// unless it is empty or already begins with one. Null parts count as empty.
// Writes into `out` (room for `outSize` bytes) and returns 0, or returns -1
// and writes an empty text when the result would not fit.
int joinPath(char* out, std::size_t outSize, const char* drive, const char* dir, const char* fname,
             const char* ext);

} // namespace pathparts
