/*
 * Checks how VXRichText splits marked-up text into runs, each with its own text, style bits,
 * colour, font face and size. Most cases go through ExpectRuns, which parses one string and
 * compares every run with a table; the last test reads the runs directly to reach the length
 * limits and indexes out of range. Tags carry their settings forward from run to run until another
 * tag changes them.
 */
#include "VXLibNG/VXRichText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct Expected
{
    const char* text;
    // Bits add up: 1 is bold, 2 italic and 4 underlined, so 5 is bold and underlined.
    u32 style;
    // Red is in the lowest byte, the reverse of the markup's order: COLOR=123456 is expected as
    // 0x563412.
    u32 color;
    const char* face;
    i32 size;
};

void ExpectRuns(const char* markup, std::initializer_list<Expected> runs)
{
    VXRichText rich;
    // The count is checked first because the loop reads that many runs. A mismatch leaves only
    // this helper, so the test goes on with its next string.
    ASSERT_EQ(rich.Parse(markup), runs.size()) << markup;
    u32 i = 0;
    for (const Expected& e : runs)
    {
        VXRichTextRun* run = rich.GetRun(i);
        ASSERT_NE(run, nullptr);
        EXPECT_STREQ(run->text, e.text) << markup << " run " << i;
        EXPECT_EQ(run->style, e.style) << markup << " run " << i;
        EXPECT_EQ(run->color, e.color) << markup << " run " << i;
        EXPECT_STREQ(rich.GetRunFace(static_cast<u16>(i)), e.face) << markup << " run " << i;
        EXPECT_EQ(run->size, e.size) << markup << " run " << i;
        EXPECT_EQ(run->reserved, 0u);
        ++i;
    }
}

// The face in force before any FONT tag. It differs from "Courrier New", which stands for an empty
// FONT value or a run that does not exist.
const char* kDefaultFace = "Lucida Sans Console";

} // namespace

TEST(VXRichText, TagsBecomeRuns)
{
    ExpectRuns("plain text", {{"plain text", 0, 0xFFFFFF, kDefaultFace, 12}});
    // A tag ends the current run only if that run has text, so the opening tag adds none. The last
    // run is kept even when empty, which is why a closing tag at the end leaves a "" run.
    ExpectRuns("<BOLD>abc</BOLD>",
               {{"abc", 1, 0xFFFFFF, kDefaultFace, 12}, {"", 0, 0xFFFFFF, kDefaultFace, 12}});
    ExpectRuns("a<COLOR=FF0000>b",
               {{"a", 0, 0xFFFFFF, kDefaultFace, 12}, {"b", 0, 0x0000FF, kDefaultFace, 12}});
    // Hex digits count only in upper case: the lower-case value gives 0, not green and not the
    // previous colour.
    ExpectRuns("<COLOR=00ff00>x", {{"x", 0, 0x000000, kDefaultFace, 12}});
    ExpectRuns("<COLOR=123456>x", {{"x", 0, 0x563412, kDefaultFace, 12}});
    ExpectRuns("<FONT=>x", {{"x", 0, 0xFFFFFF, "Courrier New", 12}});
    // An unknown tag is removed from the text and changes no setting, but it still splits the run.
    ExpectRuns("one<WHAT>two",
               {{"one", 0, 0xFFFFFF, kDefaultFace, 12}, {"two", 0, 0xFFFFFF, kDefaultFace, 12}});
    ExpectRuns("a > b", {{"a > b", 0, 0xFFFFFF, kDefaultFace, 12}});
    // No nesting: one closing tag clears what two opening tags set; case matters.
    ExpectRuns("<ITALIC><ITALIC>i</ITALIC>j<italic>k", {{"i", 2, 0xFFFFFF, kDefaultFace, 12},
                                                        {"j", 0, 0xFFFFFF, kDefaultFace, 12},
                                                        {"k", 0, 0xFFFFFF, kDefaultFace, 12}});
    ExpectRuns("<UNDERLINE><BOLD>u</UNDERLINE>",
               {{"u", 5, 0xFFFFFF, kDefaultFace, 12}, {"", 1, 0xFFFFFF, kDefaultFace, 12}});
    // Sizes are read as a leading number: the space is skipped, the sign is kept and reading stops
    // at x, giving -7, while abc gives 0. The unclosed BOLD at the end still takes effect, on the
    // empty last run.
    ExpectRuns("<FONTSIZE= -7x>s<FONTSIZE=abc>t<FONT=Arial>u<BOLD", {{"s", 0, 0xFFFFFF, kDefaultFace, -7},
                                                                     {"t", 0, 0xFFFFFF, kDefaultFace, 0},
                                                                     {"u", 0, 0xFFFFFF, "Arial", 0},
                                                                     {"", 1, 0xFFFFFF, "Arial", 0}});
}

TEST(VXRichText, BannerLineAndLongRuns)
{
    VXRichText rich;
    u32 count =
        rich.Parse("<COLOR=FF4488><FONT=Arial><FONTSIZE=24><BOLD>Tavish Fenn Engine</BOLD><COLOR=FFFFFF> "
                   "<COLOR=FF0000>v1.2.003<COLOR=FFFFFF> Dec");
    // Tags that follow each other directly produce no runs between them. The four runs are the
    // title, the single space, the version and " Dec".
    ASSERT_EQ(count, 4u);
    EXPECT_STREQ(rich.GetRun(0)->text, "Tavish Fenn Engine");
    EXPECT_EQ(rich.GetRun(0)->color, 0x8844FFu);
    EXPECT_EQ(rich.GetRun(0)->size, 24);
    EXPECT_STREQ(rich.GetRunFace(0), "Arial");
    EXPECT_STREQ(rich.GetRun(2)->text, "v1.2.003");
    EXPECT_EQ(rich.GetRun(2)->color, 0x0000FFu);
    EXPECT_STREQ(rich.GetRun(3)->text, " Dec");
    EXPECT_EQ(rich.GetRun(3)->style, 0u);
    EXPECT_EQ(rich.GetRun(4), nullptr);
    EXPECT_STREQ(rich.GetRunFace(9), "Courrier New");

    // A stretch longer than a run holds goes on in a second run of the same style; a long
    // face name is cut to the record.
    std::string line = "<FONT=" + std::string(40, 'F') + "><BOLD>" + std::string(200, 'x');
    VXRichText longer;
    // 200 characters split into 131 and 69, and the face name of 40 characters keeps its first 31.
    ASSERT_EQ(longer.Parse(line.c_str()), 2u);
    EXPECT_EQ(std::string(longer.GetRun(0)->text), std::string(131, 'x'));
    EXPECT_EQ(std::string(longer.GetRun(1)->text), std::string(69, 'x'));
    EXPECT_EQ(longer.GetRun(1)->style, 1u);
    EXPECT_EQ(std::string(longer.GetRunFace(1)), std::string(31, 'F'));
}
