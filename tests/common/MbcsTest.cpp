// Double-byte judgement in code page 932.
#include "common/Mbcs.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <mbctype.h>
#endif

namespace {

struct ByteCase {
    unsigned char byte;
    bool lead;
    bool trail;
};

// The edges of the lead and trail ranges of code page 932.
const ByteCase kByteCases[] = {
    {0x00, false, false}, {0x3F, false, false}, {0x40, false, true}, {0x7E, false, true},
    {0x7F, false, false}, {0x80, false, true},  {0x81, true, true},  {0x9F, true, true},
    {0xA0, false, true},  {0xDF, false, true},  {0xE0, true, true},  {0xFC, true, true},
    {0xFD, false, false}, {0xFF, false, false},
};

TEST(MbcsTest, EdgesOfTheRangesOfCodePage932)
{
    for (const ByteCase& c : kByteCases) {
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << static_cast<int>(c.byte));
        EXPECT_EQ(mbcs::isLeadByte(c.byte), c.lead);
        EXPECT_EQ(mbcs::isTrailByte(c.byte), c.trail);
    }
}

#ifdef _WIN32

// Every byte is judged as the runtime's _ismbblead and _ismbbtrail judge it.
TEST(MbcsTest, AgreesWithTheRuntimeForEveryByte)
{
    ASSERT_EQ(_getmbcp(), 932);
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(testing::Message() << "byte " << b);
        const unsigned char c = static_cast<unsigned char>(b);
        EXPECT_EQ(mbcs::isLeadByte(c), _ismbblead(c) != 0);
        EXPECT_EQ(mbcs::isTrailByte(c), _ismbbtrail(c) != 0);
    }
}

#endif

} // namespace
