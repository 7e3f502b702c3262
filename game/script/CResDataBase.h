#pragma once

#include "VXLibNG/VXTypes.h"
#include "game/script/TFLevelRecord.h"

#include <string>
#include <vector>

class VXFile;

// The level database: the resource descriptions of missions, one record per mission id kept in
// ascending order of id, each read from the file "TFLevel" + the id's characters + ".red" of the
// text folder. A record stays valid until the next load of a new id or the database's end.
class CResDataBase
{
public:
    // What a read that runs out of bytes throws; Load catches it.
    struct SSerializeError
    {
    };

    CResDataBase() = default;
    virtual ~CResDataBase() = default;

    // Reads the id's file from the folder ("" for the current folder) into the id's record. False
    // when the file is missing, cannot be opened, is too short, or holds a count that the rest of
    // the file cannot hold; a failed read leaves no record of the id.
    bool Load(u32 id, const std::string& folder = std::string());
    TFLevelRecord* Find(u32 id);
    TFLevelRecord* FindOrCreate(u32 id);
    void RemoveRecord(u32 id);
    // "TFLevel", the id's bytes from the lowest up to the highest that is not zero, ".red".
    std::string MakeFileName(u32 id) const;
    // Whether the id names a file of the text folder: its bytes are letters and digits, and no
    // zero byte stands below a non-zero one. Others (a '\\', '/' or '.' among them) name no file.
    static bool IsFileNameId(u32 id);
    // One read; any error throws SSerializeError.
    static void ReadOrThrow(VXFile& file, void* buffer, u32 size);

    const std::vector<TFLevelRecord>& GetRecords() const { return m_records; }

private:
    // Resizes a vector to a count just read, after checking that the file still holds count
    // elements of elementBytes each.
    template <class Vector> static void ResizeChecked(VXFile& file, Vector& vector, u32 count, u32 elementBytes);

    std::vector<TFLevelRecord> m_records;
    const char* m_namePrefix = "TFLevel";
    const char* m_extension = ".red";
};
