#pragma once

#include "VXLibNG/CSVFileError.h"
#include "VXLibNG/VXTypes.h"

#include <string>
#include <vector>

// A text table read from a comma- or semicolon-separated file as rows of string cells. It knows
// nothing of columns: the game data loaders parse the cells themselves.
class TFCsvTable
{
public:
    TFCsvTable() = default;
    virtual ~TFCsvTable() = default;

    // Appends one row per line of the file; throws CSVFileError when it cannot be opened.
    void Load(const std::string& fileName);

    i32 GetRowCount() const { return static_cast<i32>(m_rows.size()); }
    // The number of cells of a row; 0 for a row outside the table.
    i32 GetColumnCount(i32 row) const;
    // A cell's text; an empty text for a cell outside the table, as rows may be short.
    const std::string& GetCell(i32 row, i32 column) const;
    // Drops every row without cells or whose first cell is empty.
    void RemoveEmptyRows();

    // Splits one line into the cells of a row, as Load does for every line.
    static std::vector<std::string> SplitLine(const std::string& line);

private:
    std::vector<std::vector<std::string>> m_rows;
};
