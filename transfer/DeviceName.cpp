#include "transfer/DeviceName.h"

#include "common/Mbcs.h"
#include "common/PathParts.h"

#include <cstring>

namespace {

const int kBaseMax = 8;
const int kExtMax = 3;

bool allowedInDeviceName(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '_';
}

// Maps `text` in place to the handheld's character set, left to right.
// Plain ASCII only: no byte above 0x7F counts as a letter or a digit.
void mapName(char* text)
{
    for (char* p = text; *p != '\0'; ++p) {
        if (*p >= 'A' && *p <= 'Z') {
            *p = static_cast<char>(*p - 'A' + 'a');
        }
        if (allowedInDeviceName(*p)) {
            continue;
        }
        if (mbcs::charLength(p) == 2) {
            // The second byte is never judged on its own.
            p[0] = '_';
            p[1] = '_';
            ++p;
            continue;
        }
        *p = '_';
    }
}

} // namespace

CString lastComponent(const char* path)
{
    pathparts::SplitPath parts;
    pathparts::splitPath(path, &parts);
    CString name(parts.fname);
    name += parts.ext;
    return name;
}

CString makeDeviceName(const char* path)
{
    pathparts::SplitPath parts;
    pathparts::splitPath(path, &parts);

    char* ext = parts.ext;
    if (ext[0] == '.') {
        ++ext;
    }
    mapName(parts.fname);
    mapName(ext);
    if (parts.fname[0] == '\0') {
        std::strcpy(parts.fname, "________");
    }
    // The cut comes after the mapping, so no double-byte character is split.
    if (std::strlen(parts.fname) > static_cast<std::size_t>(kBaseMax)) {
        parts.fname[kBaseMax] = '\0';
    }
    if (std::strlen(ext) > static_cast<std::size_t>(kExtMax)) {
        ext[kExtMax] = '\0';
    }

    CString name(parts.fname);
    if (ext[0] != '\0') {
        name += '.';
        name += ext;
    }
    return name;
}
