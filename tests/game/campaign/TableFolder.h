#pragma once

// A temporary configuration folder holding the demo tables, with single tables replaced per
// test; the levels folder points into it while the object lives.

#include "TempDir.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoTables.h"
#include "tools/TableWriter.h"

#include <string>
#include <vector>

class TableFolder
{
public:
    TableFolder() : m_oldLevels(g_startupRecord.levelsFolder)
    {
        demo::WriteDemoTables(m_dir.Path());
        g_startupRecord.levelsFolder = m_dir.Path();
    }
    ~TableFolder() { g_startupRecord.levelsFolder = m_oldLevels; }

    const char* Path() const { return m_dir.Path().c_str(); }
    std::string File(const std::string& name) const { return m_dir / name; }

    void Write(const std::string& file, const TableWriter& table)
    {
        m_dir.Write(file, table.Text());
        platform::FileSystem::ForgetListings();
    }
    void WriteBytes(const std::string& file, const std::string& bytes)
    {
        m_dir.Write(file, bytes);
        platform::FileSystem::ForgetListings();
    }

    // A mission file whose start-slot chunk holds slot records with the given need flags.
    void WriteMissionFile(const std::string& mission, const std::vector<std::vector<bool>>& slotNeeds,
                          uint32_t scotVersion = 4, uint32_t boyzVersion = 3)
    {
        ChunkWriter w;
        w.Begin("DUTY", 2);
        w.Begin("FOOT", 1);
        w.U32(7);
        w.End();
        w.Begin("BOYZ", boyzVersion);
        w.U16(1);
        w.Begin("SCOT", scotVersion);
        w.U16(static_cast<uint16_t>(slotNeeds.size()));
        for (size_t s = 0; s < slotNeeds.size(); ++s)
        {
            w.FixedString("slot", 22);
            for (size_t i = 0; i < 10; ++i)
                w.U8(i < slotNeeds[s].size() && slotNeeds[s][i] ? 1 : 0);
            w.U8(s % 2 ? 1 : 0); // every second slot carries a name
            if (s % 2)
            {
                w.U16(4);
                w.Bytes("Gate", 4);
            }
            w.U8(0);
        }
        w.End();
        w.End();
        w.End();
        w.SaveTo(File(mission + ".tfm"));
        platform::FileSystem::ForgetListings();
    }

private:
    TempDir m_dir;
    std::string m_oldLevels;
};
