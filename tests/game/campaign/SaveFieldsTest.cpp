// The checked field reader: a field goes both ways through one call, and a read one out of its kind
// or bounds is refused naming the field, through the report the save guard takes as the reason.

#include "VXLibNG/VXFile.h"
#include "game/campaign/TFSaveFields.h"
#include "game/campaign/TFSaveGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

// Writes the fields with `write`, then reads them back with `read` under a save guard: the
// guard's reason, empty when every field was taken.
std::string ReadBack(const std::function<void(TFSaveFields&)>& write,
                     const std::function<bool(TFSaveFields&)>& read)
{
    // The fields are written to one memory file and its bytes handed to a second, so reading
    // starts at the first byte and ends exactly where the writing stopped. The cases on short
    // files and on counts depend on that end.
    VXFile out;
    out.OpenMemory();
    TFSaveFields writer(out);
    write(writer);
    VXFile in;
    in.OpenMemory(out.TakeBytes());
    // The reader's refusals are reported through the guard, so it must exist before the first read
    // and still be in scope when the reason is fetched.
    TFSaveGuard guard;
    TFSaveFields reader(in);
    // A read that fails without a report gives "none given", so a wrong value in a field that was
    // taken still fails its case instead of passing as an empty reason.
    return read(reader) ? std::string() : TFSaveGuard::GetReason("none given");
}

TEST(SaveFieldsTest, EachKindTakesWhatItsBoundsAllowAndRefusesTheRestByName)
{
    const float nan = std::nanf("");
    struct Case
    {
        const char* what;
        // The writers use Plain, which puts down the value as it stands. That is how values a
        // checked read must refuse get into the file.
        std::function<void(TFSaveFields&)> write;
        std::function<bool(TFSaveFields&)> read;
        // A null reason asks only that the report begin with the field's name, leaving the rest of
        // the wording open.
        const char* reason; // empty: taken
    };
    const Case cases[] = {
        {"a flag of 1",
         [](TFSaveFields& f)
         {
             u8 v = 1;
             f.Plain("flag", v);
         },
         [](TFSaveFields& f)
         {
             u8 v = 0;
             // The value is compared as well, since a read that returned true but left v at 0
             // would otherwise pass.
             return f.Flag("flag", v) && v == 1;
         },
         ""},
        {"a flag of 2",
         [](TFSaveFields& f)
         {
             u8 v = 2;
             f.Plain("flag", v);
         },
         [](TFSaveFields& f)
         {
             u8 v = 0;
             return f.Flag("flag", v);
         },
         "flag: a flag neither 0 nor 1"},
        {"a value at the top of its range",
         [](TFSaveFields& f)
         {
             // 100 is the upper bound itself, so the range includes its ends.
             i16 v = 100;
             f.Plain("health", v);
         },
         [](TFSaveFields& f)
         {
             i16 v = 0;
             return f.Range<i16>("health", v, 0, 100);
         },
         ""},
        {"a value below its range",
         [](TFSaveFields& f)
         {
             i16 v = -1;
             f.Plain("health", v);
         },
         [](TFSaveFields& f)
         {
             i16 v = 0;
             return f.Range<i16>("health", v, 0, 100);
         },
         "health: out of its range"},
        {"a count the file holds",
         [](TFSaveFields& f)
         {
             // Two items of at least 4 bytes need 8, and a and b supply exactly 8, so the count
             // just fits.
             u32 n = 2, a = 7, b = 8;
             f.Plain("n", n);
             f.Plain("a", a);
             f.Plain("b", b);
         },
         [](TFSaveFields& f)
         {
             u32 n = 0;
             return f.Count("count", n, 4, 10) && n == 2;
         },
         ""},
        {"a count past the file's end",
         [](TFSaveFields& f)
         {
             // Three items of 4 bytes need 12 and only 8 follow. The count is below the limit of
             // 10, so the refusal comes from the file's size alone.
             u32 n = 3, a = 7, b = 8;
             f.Plain("n", n);
             f.Plain("a", a);
             f.Plain("b", b);
         },
         [](TFSaveFields& f)
         {
             u32 n = 0;
             return f.Count("count", n, 4, 10);
         },
         "count: a count larger than the savegame holds"},
        {"a count above its limit",
         [](TFSaveFields& f)
         {
             u32 n = 11;
             f.Plain("n", n);
         },
         [](TFSaveFields& f)
         {
             u32 n = 0;
             // An item size of 0 asks for no bytes after the count, which leaves the limit as the
             // only ground for refusal: 11 against 10.
             return f.Count("count", n, 0, 10);
         },
         "count: a count above its limit"},
        {"a coordinate that is no number",
         [nan](TFSaveFields& f)
         {
             float v = nan;
             f.Plain("x", v);
         },
         [](TFSaveFields& f)
         {
             float v = 0;
             return f.Coordinate("x", v);
         },
         "x: not a finite number"},
        {"a map point that is no number",
         [nan](TFSaveFields& f)
         {
             // Only y is bad, which shows that the second half of the point is checked too.
             float x = 1, y = nan;
             f.Plain("x", x);
             f.Plain("y", y);
         },
         [](TFSaveFields& f)
         {
             float x = 0, y = 0;
             return f.MapPoint("point", x, y);
         },
         "point: not a finite point"},
        {"an id given twice",
         [](TFSaveFields& f)
         {
             u32 a = 5, b = 5;
             f.Plain("a", a);
             f.Plain("b", b);
         },
         [](TFSaveFields& f)
         {
             // Both reads share this set. The first 5 is new and is taken, the second is already
             // in it and is refused.
             std::unordered_set<u32> seen;
             u32 a = 0, b = 0;
             return f.UniqueId("id", a, seen) && f.UniqueId("id", b, seen);
         },
         "id: an id given twice"},
        {"a field cut short",
         [](TFSaveFields& f)
         {
             // The file holds one byte and the read asks for a u32 of four.
             u8 v = 1;
             f.Plain("byte", v);
         },
         [](TFSaveFields& f)
         {
             u32 v = 0;
             return f.Plain("word", v);
         },
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string reason = ReadBack(c.write, c.read);
        // rfind with position 0 looks only at the start of the text, so 0 means that the reason
        // begins with "word: ".
        if (!c.reason)
            EXPECT_EQ(reason.rfind("word: ", 0), 0u) << reason;
        else
            EXPECT_EQ(reason, c.reason);
    }
}

TEST(SaveFieldsTest, AWrittenValueIsNeverChecked)
{
    VXFile out;
    out.OpenMemory();
    TFSaveFields fields(out);
    // Both values would be refused on reading: 7 is no flag and x is not finite. Writing has to
    // take them and return true.
    u8 flag = 7;
    float x = std::nanf("");
    EXPECT_TRUE(fields.Flag("flag", flag));
    EXPECT_TRUE(fields.Coordinate("x", x));
    // One byte for the flag and four for the float: both values were written, with nothing added
    // around them.
    EXPECT_EQ(out.TakeBytes().size(), 5u);
}

} // namespace
