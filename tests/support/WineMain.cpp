// Entry point of the test programs that run under Wine.
//
// It does what the framework's start-up does for the program (the runtime's
// multibyte tables follow the ANSI code page) and refuses to run at all
// unless that code page is 932: a wrong locale must fail loudly, not pass
// tests that look at Shift-JIS bytes by accident.
#include <gtest/gtest.h>

#include <windows.h>
#include <mbctype.h>

#include <cstdio>

TEST(Platform, AnsiCodePageIs932)
{
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_EQ(_getmbcp(), 932);
}

int main(int argc, char** argv)
{
    _setmbcp(_MB_CP_ANSI);
    testing::InitGoogleTest(&argc, argv);
    if (GetACP() != 932) {
        std::fprintf(stderr, "The ANSI code page is %u, not 932: run under LC_ALL=ja_JP.UTF-8.\n",
                     static_cast<unsigned>(GetACP()));
        return 2;
    }
    return RUN_ALL_TESTS();
}
