// Double-byte character judgement in the system's ANSI code page.
//
// On Windows the answers are those of the runtime's _ismbblead and
// _ismbbtrail for the ANSI code page, which the framework's start-up sets
// (code page 932 on a Japanese system) before anything is judged; they are
// taken for all 256 bytes at the first judgement and kept. The native build,
// used for the sanitizer and fuzz runs, has no such tables and uses the
// fixed ranges of code page 932.
#pragma once

namespace mbcs {

// True when `c` is a lead byte of a double-byte character.
bool isLeadByte(unsigned char c);

// True when `c` may follow a lead byte as the second byte of a character.
bool isTrailByte(unsigned char c);

// Length in bytes of the character that starts at `p` (1 or 2). A lead byte
// whose next byte is no trail byte (the terminator included) counts as one.
inline int charLength(const char* p)
{
    const unsigned char c = static_cast<unsigned char>(p[0]);
    if (isLeadByte(c) && isTrailByte(static_cast<unsigned char>(p[1]))) {
        return 2;
    }
    return 1;
}

} // namespace mbcs
