/*
 * Cuts a path into drive, folder, base name and extension, and puts such parts together again.
 * Separators are looked for character by character with mbcs::charLength, so a backslash byte
 * inside a double-byte character does not count. Splitting reads at most 259 bytes and fills the
 * caller's struct; joining writes the caller's buffer and fails as a whole when the room runs out.
 */
#include "common/PathParts.h"

#include "common/Mbcs.h"

#include <cstring>

namespace pathparts {

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Only an ASCII letter names a drive: "1:abc" is a file name.
bool isDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Copies `len` bytes of `src` into `dst` (room for `size` bytes), cut so that
// the terminator always fits.
void copyPart(char* dst, std::size_t size, const char* src, std::size_t len)
{
    if (len >= size) {
        len = size - 1;
    }
    std::memcpy(dst, src, len);
    dst[len] = '\0';
}

} // namespace

void splitPath(const char* path, SplitPath* out)
{
    std::memset(out, 0, sizeof *out);
    // The limit of 259 bytes lets every part fit its 260-byte field with its terminator.
    std::size_t len = strnlen(path, MAX_PATH_LEN - 1);

    const char* p = path;
    const char* end = path + len;
    if (len >= 2 && isDriveLetter(p[0]) && p[1] == ':') {
        copyPart(out->drive, sizeof out->drive, p, 2);
        p += 2;
    }

    // Walk the rest by character, remembering the last separator and the
    // last dot.
    const char* lastSep = nullptr;
    const char* lastDot = nullptr;
    for (const char* q = p; q < end;) {
        if (isSeparator(*q)) {
            lastSep = q;
            // A dot in a folder name starts no extension: in "a.b\c" it is forgotten at the
            // backslash.
            lastDot = nullptr;
        } else if (*q == '.') {
            lastDot = q;
        }
        // A lead byte at the very end counts as one, so q stops exactly at end and the byte beyond
        // is not judged.
        const int step = (q + 1 < end) ? mbcs::charLength(q) : 1;
        q += step;
    }

    const char* name = p;
    if (lastSep != nullptr) {
        name = lastSep + 1;
        copyPart(out->dir, sizeof out->dir, p, static_cast<std::size_t>(name - p));
    }
    const char* ext = (lastDot != nullptr) ? lastDot : end;
    copyPart(out->fname, sizeof out->fname, name, static_cast<std::size_t>(ext - name));
    copyPart(out->ext, sizeof out->ext, ext, static_cast<std::size_t>(end - ext));
}

bool endsInSeparator(const char* text)
{
    bool last = false;
    for (const char* q = text; *q != '\0';) {
        last = isSeparator(*q);
        q += mbcs::charLength(q);
    }
    return last;
}

int joinPath(char* out, std::size_t outSize, const char* drive, const char* dir, const char* fname,
             const char* ext)
{
    std::size_t n = 0;
    bool fits = outSize > 0;
    auto put = [&](const char* s, std::size_t len) {
        // The comparison keeps one byte for the terminator, and after one failure every later part
        // is skipped.
        if (!fits || len >= outSize - n) {
            fits = false;
            return;
        }
        std::memcpy(out + n, s, len);
        n += len;
    };

    if (drive != nullptr && drive[0] != '\0') {
        // Just the letter is taken, so "C" and "C:" both give "C:".
        put(drive, 1);
        put(":", 1);
    }
    if (dir != nullptr && dir[0] != '\0') {
        put(dir, std::strlen(dir));
        if (!endsInSeparator(dir)) {
            put("\\", 1);
        }
    }
    if (fname != nullptr) {
        put(fname, std::strlen(fname));
    }
    if (ext != nullptr && ext[0] != '\0') {
        if (ext[0] != '.') {
            put(".", 1);
        }
        put(ext, std::strlen(ext));
    }

    if (!fits) {
        if (outSize > 0) {
            out[0] = '\0';
        }
        return -1;
    }
    out[n] = '\0';
    return 0;
}

} // namespace pathparts
