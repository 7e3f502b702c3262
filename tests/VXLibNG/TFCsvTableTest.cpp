/*
 * Checks how TFCsvTable splits text into rows and cells, through real files because the table
 * loads by path. Load writes the text into a temporary folder, parses it, strips rows if asked and
 * returns the nested vector built by RowsOf, so that a whole table compares in one step. The tests
 * for repeated loads, short rows and errors drive the table directly.
 */
#include "VXLibNG/TFCsvTable.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Rows = std::vector<std::vector<std::string>>;

Rows RowsOf(const TFCsvTable& table)
{
    Rows rows;
    for (i32 r = 0; r < table.GetRowCount(); ++r)
    {
        rows.emplace_back();
        for (i32 c = 0; c < table.GetColumnCount(r); ++c)
            rows.back().push_back(table.GetCell(r, c));
    }
    return rows;
}

Rows Load(const std::string& text, bool removeEmpty = false)
{
    TempDir dir;
    TFCsvTable table;
    table.Load(dir.Write("table.csv", text));
    if (removeEmpty)
        table.RemoveEmptyRows();
    return RowsOf(table);
}

} // namespace

TEST(TFCsvTable, SplitsCellsAtCommasAndSemicolons)
{
    struct Case
    {
        const char* text;
        Rows rows;
    };
    // A separator ends a cell rather than opening the next, so "a,b," has two cells and ";;" has
    // two empty ones. Quotes are ordinary text, a carriage return is dropped wherever it stands,
    // and a blank line is a row without cells.
    const Case cases[] = {
        {"a,b;c", {{"a", "b", "c"}}},
        {"a,,b", {{"a", "", "b"}}},
        {"a,b,", {{"a", "b"}}},
        {",a", {{"", "a"}}},
        {";;", {{"", ""}}},
        {"\"a,b\"", {{"\"a", "b\""}}},
        {" a , b ", {{" a ", " b "}}},
        {"a\r,b\r\nc\rd", {{"a", "b"}, {"cd"}}},
        {"x\ny\n", {{"x"}, {"y"}}},
        {"x\n\ny", {{"x"}, {}, {"y"}}},
        {"\n", {{}}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Load(c.text), c.rows) << '"' << c.text << '"';
}

TEST(TFCsvTable, RemoveEmptyRowsDropsRowsWithoutAFirstCell)
{
    // The first cell alone decides: ",orphan" goes although its second cell holds text, as do the
    // blank line and ";".
    EXPECT_EQ(Load("Name;Life\n\n,orphan\nTavish;100\n;\nOswina,80,\n", true),
              (Rows{{"Name", "Life"}, {"Tavish", "100"}, {"Oswina", "80"}}));
}

TEST(TFCsvTable, LongCellsAreKeptWhole)
{
    std::string longCell(300, 'w');
    EXPECT_EQ(Load("a;" + longCell + ";b"), (Rows{{"a", longCell, "b"}}));
}

TEST(TFCsvTable, LoadAppendsToTheRowsAlreadyRead)
{
    TempDir dir;
    TFCsvTable table;
    table.Load(dir.Write("one.csv", "a"));
    table.Load(dir.Write("two.csv", "b;c"));
    EXPECT_EQ(RowsOf(table), (Rows{{"a"}, {"b", "c"}}));
}

TEST(TFCsvTable, CellsOutsideAShortRowReadAsEmpty)
{
    TempDir dir;
    TFCsvTable table;
    table.Load(dir.Write("short.csv", "a;b\nc"));
    // Row 1 exists but has one cell; row 5 does not exist at all.
    EXPECT_EQ(table.GetCell(1, 1), "");
    EXPECT_EQ(table.GetCell(5, 0), "");
    EXPECT_EQ(table.GetColumnCount(-1), 0);
}

TEST(TFCsvTable, AMissingFileThrows)
{
    TempDir dir;
    TFCsvTable table;
    try
    {
        table.Load(dir / "missing.csv");
        FAIL() << "no exception";
    }
    catch (const CSVFileError& error)
    {
        EXPECT_STREQ(error.what(), "Csv file not found");
    }
    EXPECT_EQ(table.GetRowCount(), 0);
}
