#include "common/Mbcs.h"

#ifdef _WIN32
#include <mbctype.h>
#endif

namespace mbcs {

#ifdef _WIN32

namespace {

enum {
    LEAD = 1,
    TRAIL = 2
};

struct ByteClasses {
    unsigned char of[256];

    ByteClasses()
    {
        for (int c = 0; c < 256; ++c) {
            of[c] = static_cast<unsigned char>((_ismbblead(c) != 0 ? LEAD : 0) |
                                               (_ismbbtrail(c) != 0 ? TRAIL : 0));
        }
    }
};

// The runtime's judgement of every byte: a title is judged byte by byte, and
// asking the runtime each time costs a call and a look-up of the thread's
// multibyte data.
const ByteClasses& byteClasses()
{
    static const ByteClasses classes;
    return classes;
}

} // namespace

bool isLeadByte(unsigned char c)
{
    return (byteClasses().of[c] & LEAD) != 0;
}

bool isTrailByte(unsigned char c)
{
    return (byteClasses().of[c] & TRAIL) != 0;
}

#else

// Code page 932 (Shift-JIS).
bool isLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool isTrailByte(unsigned char c)
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

#endif

} // namespace mbcs
