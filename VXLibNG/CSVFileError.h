#pragma once

#include <stdexcept>

// Thrown by TFCsvTable::Load when the table's file cannot be opened; the game data loader
// catches it. The CSV reader is the one place in the library that throws.
class CSVFileError : public std::runtime_error
{
public:
    CSVFileError() : std::runtime_error("Csv file not found") {}
};
