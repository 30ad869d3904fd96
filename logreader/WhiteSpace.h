// White space of the reader: exactly tab, line feed, vertical tab, form feed,
// carriage return and space. No byte of 0x80 or above is white space, so
// neither byte of a double-byte character ever counts as one (nor does the
// full-width space 0x81 0x40).
#pragma once

inline bool logIsWhiteSpace(unsigned char c)
{
    return c == 0x20 || (c >= 0x09 && c <= 0x0D);
}
