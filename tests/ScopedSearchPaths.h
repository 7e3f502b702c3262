#pragma once

#include "VXLibNG/VXFile.h"

#include <string>
#include <vector>

// Puts the file search folders back as they were when the object was made.
class ScopedSearchPaths
{
public:
    ScopedSearchPaths() : m_saved(VXFile::GetSearchPaths()) {}
    ~ScopedSearchPaths() { VXFile::SetSearchPaths(m_saved); }
    ScopedSearchPaths(const ScopedSearchPaths&) = delete;
    ScopedSearchPaths& operator=(const ScopedSearchPaths&) = delete;

private:
    std::vector<std::string> m_saved;
};
