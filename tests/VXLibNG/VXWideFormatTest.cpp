#include "VXLibNG/VXWideFormat.h"

#include <gtest/gtest.h>

TEST(VXWideFormat, StringsFollowTheGameConventions)
{
    // Wide formats: %s is wide, %S narrow (the missing-file question fills a narrow name).
    EXPECT_EQ(VXFormatWide(u"Unable to find the file '%S' !", "Data\\a.txt"),
              u"Unable to find the file 'Data\\a.txt' !");
    EXPECT_EQ(VXFormatWide(u"%s : %s\n%s : %i %%", u"Difficulty", u"Hard", u"Score", 42),
              u"Difficulty : Hard\nScore : 42 %");
    EXPECT_EQ(VXFormatWide(u"[%ls|%hs|%c%C]", u"w", "n", u'\x00e9', 'x'), u"[w|n|\x00e9x]");
    EXPECT_EQ(VXFormatWide(u"%-5s|%5S|%.2s", u"ab", "cd", u"xyz"), u"ab   |   cd|xy");
    // Narrow formats: %s narrow, %S wide; narrowing keeps Latin-1 and marks the rest.
    EXPECT_EQ(VXFormatNarrow("%s %S", "a", u"b\x00e9\x4e2d"), "a b\xe9?");
    EXPECT_EQ(VXWiden("\xe9t\xe9"), u"\x00e9t\x00e9");
}

TEST(VXWideFormat, NumbersAsTheOriginalReadThem)
{
    long long big = 1234567890123LL;
    EXPECT_EQ(VXFormatNarrow("%li %lu %03d %x %I64d", -5, 7u, 9, 255, big), "-5 7 009 ff 1234567890123");
    EXPECT_EQ(VXFormatWide(u"%5.2f|%*d|%-3d|", 3.14159, 4, 7, 1), u" 3.14|   7|1  |");
    EXPECT_EQ(VXFormatNarrow("%q %"), "%q %");
}
