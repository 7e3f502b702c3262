// CSV tables: lines, separators and quoted cells.
#include "fuzz/FuzzTarget.h"

#include "VXLibNG/TFCsvTable.h"

void FuzzOneInput(const uint8_t* data, size_t size)
{
    TFCsvTable table;
    try
    {
        table.Load(WriteFuzzFile("table.csv", data, size));
    }
    catch (const CSVFileError&)
    {
        // A CSVFileError ends the input normally; other exceptions pass on to the caller.
        return;
    }
    table.RemoveEmptyRows();
    // The last cell's index is the column count less one: 2 in a row of three.
    for (i32 row = 0; row < table.GetRowCount(); ++row)
        table.GetCell(row, table.GetColumnCount(row) - 1);
}

std::vector<std::string> FuzzSeeds()
{
    return {"name;strength;town\r\nOlwen Marr;12;\"Hollin, upper\"\r\n;;\r\nBrisk Tamsel,7,Reedby\n"};
}
