/*
 * Queues resources in memory and writes them out as one file. The Add methods write nothing
 * themselves: each wraps its arguments in a closure that Add stores, and Save runs the closures
 * after the file header. Vectors and strings are copied into the closures, but pictures are held
 * only as pointers, so they must outlive the last Save.
 */
#pragma once

#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXResourceManager.h"

#include <functional>
#include <string>
#include <vector>

// Builds "SRES" resource files for the demo data and the tests: resources are written in the
// order they were added, pictures as picture records through VXPicture16::Write (each picture
// keeps its compression).
class ResourceFileWriter
{
public:
    // NPTF, SLID, BTTN, RDO and TOGL: one picture for each set bit of the mask, lowest first.
    void AddMasked(u32 kind, u32 id, u32 flags, u32 mask, std::vector<VXPicture16*> pictures)
    {
        Add(kind, id,
            [=](VXFile& file)
            {
                // No picture count is written, only the mask, so the caller must pass as many
                // pictures as it has set bits: a mask of 5 goes with two.
                bool ok = Put(file, flags) && Put(file, mask);
                for (VXPicture16* picture : pictures)
                    ok = ok && picture->Write(&file);
                return ok;
            });
    }

    void AddPicture(u32 id, u32 flags, VXPicture16* picture)
    {
        Add(VXRESOURCE_PIC, id, [=](VXFile& file) { return Put(file, flags) && picture->Write(&file); });
    }

    void AddPictureList(u32 id, u32 flags, std::vector<VXPicture16*> pictures)
    {
        Add(VXRESOURCE_PICC, id,
            [=](VXFile& file)
            {
                bool ok = Put(file, flags) && Put(file, static_cast<u32>(pictures.size()));
                for (VXPicture16* picture : pictures)
                    ok = ok && picture->Write(&file);
                return ok;
            });
    }

    void AddTexts(u32 id, std::vector<std::u16string> texts)
    {
        Add(VXRESOURCE_TEXT, id,
            [=](VXFile& file)
            {
                bool ok = Put(file, u32(0)) && Put(file, static_cast<u16>(texts.size()));
                // The captured texts are const inside the closure, so each is copied to get a
                // writable buffer. The length counts UTF-16 units and the bytes are twice that:
                // "abc" writes 3, then 6 bytes, with no terminator.
                for (std::u16string text : texts)
                    ok = ok && Put(file, static_cast<u16>(text.size())) &&
                         file.Serialize(text.data(), static_cast<u32>(text.size() * 2)) == VXFILE_OK;
                return ok;
            });
    }

    void AddWaves(u32 id, std::vector<std::string> names)
    {
        Add(VXRESOURCE_WAVE, id,
            [=](VXFile& file)
            {
                bool ok = Put(file, u32(0)) && Put(file, static_cast<u16>(names.size()));
                for (std::string name : names)
                    ok = ok && Put(file, static_cast<u16>(name.size())) &&
                         file.Serialize(name.data(), static_cast<u32>(name.size())) == VXFILE_OK;
                return ok;
            });
    }

    void AddCursor(u32 id, u16 drawMode, u16 hotX, u16 hotY, u16 frameDelay, std::vector<VXPicture16*> frames)
    {
        Add(VXRESOURCE_CUR, id,
            [=](VXFile& file)
            {
                bool ok = Put(file, u32(0)) && Put(file, drawMode) && Put(file, hotX) && Put(file, hotY) &&
                          Put(file, frameDelay) && Put(file, static_cast<u32>(frames.size()));
                for (VXPicture16* frame : frames)
                    ok = ok && frame->Write(&file);
                return ok;
            });
    }

    // Any kind word followed by the given payload bytes.
    void AddRaw(u32 kind, u32 id, std::string payload)
    {
        Add(kind, id,
            [=](VXFile& file)
            {
                std::string bytes = payload;
                // An empty payload counts as success without a Serialize call, leaving just the
                // kind and id words.
                return bytes.empty() ||
                       file.Serialize(bytes.data(), static_cast<u32>(bytes.size())) == VXFILE_OK;
            });
    }

    bool Save(const std::string& path, u32 version = VXRESOURCE_FILE_VERSION) const
    {
        VXFile file;
        if (file.Open(path, VXFILE_WRITE) != VXFILE_OK)
            return false;
        // After the first failed write the && chains skip the rest, so a false return can leave a
        // partly written file.
        bool ok = Put(file, VXRESOURCE_FILE_MAGIC) && Put(file, version) &&
                  Put(file, static_cast<u32>(m_resources.size()));
        for (const auto& resource : m_resources)
            ok = ok && resource(file);
        return ok;
    }

private:
    // The argument's type sets how many bytes go out, which is why callers cast: u32(0) writes
    // four bytes, a size cast to u16 two.
    template <class T> static bool Put(VXFile& file, T value)
    {
        return file.Serialize(&value, sizeof(value)) == VXFILE_OK;
    }

    void Add(u32 kind, u32 id, std::function<bool(VXFile&)> payload)
    {
        // No payload length is stored, so a payload must match its kind's layout exactly or the
        // resources after it are misread.
        m_resources.push_back([=](VXFile& file)
                              { return Put(file, kind) && Put(file, id) && payload(file); });
    }

    // Ids are not compared, so one added twice is written and counted twice.
    std::vector<std::function<bool(VXFile&)>> m_resources;
};
