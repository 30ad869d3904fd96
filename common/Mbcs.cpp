#include "common/Mbcs.h"

#ifdef _WIN32
#include <mbctype.h>
#endif

namespace mbcs {

#ifdef _WIN32

bool isLeadByte(unsigned char c)
{
    return _ismbblead(c) != 0;
}

bool isTrailByte(unsigned char c)
{
    return _ismbbtrail(c) != 0;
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
