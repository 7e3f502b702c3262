#pragma once

// The interface texts of the demo data, loaded for the time of a test: names and tooltips.

#include "TempDir.h"
#include "VXLibNG/VXResourceManager.h"
#include "tools/DemoCharacterTexts.h"
#include "tools/ResourceFileWriter.h"

#include <memory>
#include <string>
#include <vector>

class CharacterTexts
{
public:
    // The demo texts, or the given ones in their place.
    explicit CharacterTexts(std::vector<std::u16string> texts = {})
    {
        if (texts.empty())
            demo::AddCharacterTexts(texts);
        ResourceFileWriter writer;
        writer.AddTexts(1000507, texts);
        m_ok = writer.Save(m_dir / "texts.res") && m_resources.AddFile(m_dir / "texts.res");
    }
    bool Loaded() const { return m_ok; }

private:
    TempDir m_dir;
    VXResourceManager m_resources;
    bool m_ok = false;
};
