#pragma once

// Writes a mission's resource description (".red") byte for byte as the level database reads it:
// mission text and picture, the dialogues with their speakers, the popup texts and pictures, the
// won and lost debriefing texts and the short briefings, little-endian, without header.

#include "game/script/CResDataBase.h"
#include "game/script/TFLevelRecord.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace level_database
{

inline void Put(std::string& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::string Bytes(const TFLevelRecord& record)
{
    std::string bytes;
    Put(bytes, record.missionText);
    Put(bytes, record.missionPicture);
    Put(bytes, static_cast<uint32_t>(record.dialogues.size()));
    for (const TFLevelDialogue& dialogue : record.dialogues)
    {
        Put(bytes, dialogue.textResource);
        Put(bytes, dialogue.soundResource);
        Put(bytes, static_cast<uint32_t>(dialogue.speakers.size()));
        for (uint32_t speaker : dialogue.speakers)
            Put(bytes, speaker);
    }
    Put(bytes, static_cast<uint32_t>(record.popupPictures.size()));
    Put(bytes, record.popupText);
    for (uint32_t picture : record.popupPictures)
        Put(bytes, picture);
    for (uint32_t field : {record.wonTextCount, record.wonText, record.lostTextCount, record.lostText,
                           record.briefingCount, record.briefingText})
        Put(bytes, field);
    return bytes;
}

// Writes the record into the native folder under the file name of its mission id.
inline bool Write(const std::string& nativeFolder, const TFLevelRecord& record)
{
    std::ofstream out(nativeFolder + "/" + CResDataBase().MakeFileName(record.id), std::ios::binary);
    const std::string bytes = Bytes(record);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace level_database
