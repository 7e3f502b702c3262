#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>
#include <vector>

// Writes a speaker's speech set ("NEUF", version 1) as the sound cache reads it: the wave-name
// resource it draws on and, per exclamation, the wave indexes of its variants.
class TFExclamationFileWriter
{
public:
    explicit TFExclamationFileWriter(u32 waveResource) : m_resource(waveResource) {}

    void AddExclamation(const std::vector<u32>& waveIndexes) { m_exclamations.push_back(waveIndexes); }
    std::vector<u8> Bytes() const;
    bool Save(const std::string& path) const;

private:
    u32 m_resource;
    std::vector<std::vector<u32>> m_exclamations;
};
