#include "game/script/CResDataBase.h"

#include "VXLibNG/VXFile.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace
{

// The smallest dialogue: its two resources and its sentence count.
constexpr u32 kDialogueBytes = 12;

// A text resource counts its texts in 16 bits: a count of won, lost or briefing texts past that
// names texts no resource holds, and would have the debriefing review list billions of pages.
constexpr u32 kMostTexts = 0xFFFF;

} // namespace

std::string CResDataBase::MakeFileName(u32 id) const
{
    std::string name = m_namePrefix;
    for (u32 rest = id; rest != 0; rest >>= 8)
        name += static_cast<char>(rest & 0xFF);
    return name + m_extension;
}

bool CResDataBase::IsFileNameId(u32 id)
{
    for (u32 rest = id; rest != 0; rest >>= 8)
    {
        const u32 c = rest & 0xFF;
        const bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letterOrDigit)
            return false;
    }
    return true;
}

void CResDataBase::ReadOrThrow(VXFile& file, void* buffer, u32 size)
{
    if (file.Serialize(buffer, size) != VXFILE_OK)
        throw SSerializeError();
}

template <class Vector> void CResDataBase::ResizeChecked(VXFile& file, Vector& vector, u32 count, u32 elementBytes)
{
    // The count comes from the file: one the rest of the file cannot hold is a damaged file, not
    // an allocation.
    if (count > (file.GetSize() - file.GetPosition()) / elementBytes)
        throw SSerializeError();
    vector.resize(count);
}

bool CResDataBase::Load(u32 id, const std::string& folder)
{
    // The id's bytes become the file name: a path out of the text folder is never opened.
    if (!IsFileNameId(id))
        return false;
    const std::string path = folder.empty() ? MakeFileName(id) : folder + "\\" + MakeFileName(id);
    // Looked for where it belongs only: a missing description is the callers' warning.
    if (!platform::FileSystem::Exists(path))
        return false;
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
        return false;
    TFLevelRecord* record = FindOrCreate(id);
    try
    {
        ReadOrThrow(file, &record->missionText, 4);
        ReadOrThrow(file, &record->missionPicture, 4);
        u32 count = 0;
        ReadOrThrow(file, &count, 4);
        ResizeChecked(file, record->dialogues, count, kDialogueBytes);
        for (TFLevelDialogue& dialogue : record->dialogues)
        {
            ReadOrThrow(file, &dialogue.textResource, 4);
            ReadOrThrow(file, &dialogue.soundResource, 4);
            ReadOrThrow(file, &count, 4);
            ResizeChecked(file, dialogue.speakers, count, 4);
            if (count != 0)
                ReadOrThrow(file, dialogue.speakers.data(), count * 4);
        }
        ReadOrThrow(file, &count, 4);
        ReadOrThrow(file, &record->popupText, 4);
        ResizeChecked(file, record->popupPictures, count, 4);
        if (count != 0)
            ReadOrThrow(file, record->popupPictures.data(), count * 4);
        for (u32* field : {&record->wonTextCount, &record->wonText, &record->lostTextCount, &record->lostText,
                           &record->briefingCount, &record->briefingText})
            ReadOrThrow(file, field, 4);
        if (record->wonTextCount > kMostTexts || record->lostTextCount > kMostTexts ||
            record->briefingCount > kMostTexts)
            throw SSerializeError();
    }
    catch (const SSerializeError&)
    {
        static_cast<void>(file.Close()); // read only: nothing to lose
        RemoveRecord(id);
        return false;
    }
    static_cast<void>(file.Close()); // read only: nothing to lose
    return true;
}

TFLevelRecord* CResDataBase::Find(u32 id)
{
    if (m_records.empty() || id > m_records.back().id || id < m_records.front().id)
        return nullptr;
    // Files numbered 0, 1, 2 ... stand at their own index.
    const size_t guess = std::min<size_t>(id, m_records.size() - 1);
    if (m_records[guess].id == id)
        return &m_records[guess];
    for (TFLevelRecord& record : m_records)
    {
        if (record.id == id)
            return &record;
        if (record.id > id)
            break;
    }
    return nullptr;
}

TFLevelRecord* CResDataBase::FindOrCreate(u32 id)
{
    if (TFLevelRecord* found = Find(id))
        return found;
    m_records.emplace_back(id);
    std::sort(m_records.begin(), m_records.end(),
              [](const TFLevelRecord& a, const TFLevelRecord& b) { return a.id < b.id; });
    return Find(id);
}

void CResDataBase::RemoveRecord(u32 id)
{
    m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                   [id](const TFLevelRecord& record) { return record.id == id; }),
                    m_records.end());
}
