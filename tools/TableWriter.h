#pragma once

// Writes the game's CSV data tables as the table reader takes them: one line per row, cells
// joined by ",". The reader has no quoting, so a cell holding "," or ";" is refused. Shared by
// the data tools and the tests, so that every table fixture is written the way the game reads it.

#include "VXLibNG/VXFile.h"

#include <string>
#include <vector>

class TableWriter
{
public:
    // A row of cells; false (and the row left out) when a cell holds a separator.
    bool Row(const std::vector<std::string>& cells)
    {
        for (const std::string& cell : cells)
            if (cell.find_first_of(",;\r\n") != std::string::npos)
            {
                m_refused = true;
                return false;
            }
        std::string line;
        for (size_t i = 0; i < cells.size(); ++i)
            line += (i ? "," : "") + cells[i];
        m_text += line + "\r\n";
        return true;
    }

    // A row of `count` cells, all empty but those given by column.
    static std::vector<std::string> Cells(size_t count, const std::vector<std::pair<size_t, std::string>>& set)
    {
        std::vector<std::string> cells(count);
        for (const auto& [column, text] : set)
            if (column < count)
                cells[column] = text;
        return cells;
    }

    const std::string& Text() const { return m_text; }
    bool Refused() const { return m_refused; }

    // The path may use the data's backslashes.
    bool Save(const std::string& path) const
    {
        VXFile file;
        std::string bytes = m_text;
        return !m_refused && file.Open(path, VXFILE_WRITE) == VXFILE_OK &&
               (bytes.empty() || file.Serialize(bytes.data(), static_cast<u32>(bytes.size())) == VXFILE_OK);
    }

private:
    std::string m_text;
    bool m_refused = false;
};
