#include "VXLibNG/TFCsvTable.h"

#include "VXLibNG/VXFile.h"

#include <algorithm>

std::vector<std::string> TFCsvTable::SplitLine(const std::string& line)
{
    std::vector<std::string> row;
    std::string cell;
    for (char c : line)
    {
        if (c == '\r' || c == '\n')
            continue;
        if (c == ',' || c == ';')
        {
            row.push_back(cell);
            cell.clear();
        }
        else
            cell.push_back(c); // cells longer than the tables' 75 characters are kept whole
    }
    // A line ending with a separator has no empty last cell.
    if (!cell.empty())
        row.push_back(cell);
    return row;
}

void TFCsvTable::Load(const std::string& fileName)
{
    VXFile file;
    if (file.Open(fileName, VXFILE_READ) != VXFILE_OK)
        throw CSVFileError();
    std::string line;
    // The last line counts without a line end; a line end at the very end adds no row.
    while (file.GetPosition() < file.GetSize())
    {
        u32 before = file.GetPosition();
        file.ReadLine(line);
        m_rows.push_back(SplitLine(line));
        if (file.GetPosition() == before)
            break; // a read error would otherwise keep the loop on the same spot
    }
}

i32 TFCsvTable::GetColumnCount(i32 row) const
{
    if (row < 0 || row >= GetRowCount())
        return 0;
    return static_cast<i32>(m_rows[static_cast<size_t>(row)].size());
}

const std::string& TFCsvTable::GetCell(i32 row, i32 column) const
{
    static const std::string empty;
    if (column < 0 || column >= GetColumnCount(row))
        return empty;
    return m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

void TFCsvTable::RemoveEmptyRows()
{
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [](const std::vector<std::string>& row)
                                { return row.empty() || row[0].empty(); }),
                 m_rows.end());
}
