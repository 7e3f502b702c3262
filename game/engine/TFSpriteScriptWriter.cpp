/*
 * Turns profiles held in memory into the bytes of a sprite-script file, low byte first. Encode
 * lays out the whole file in one buffer: the stamp and the profile count, then each profile's
 * header followed by its sequences, each with its frames directly behind it. Write saves that
 * buffer in one go. TFSpriteScriptor reads by fixed offsets, so both sides must agree on the order
 * and width of each field.
 */
#include "game/engine/TFSpriteScriptWriter.h"

#include "VXLibNG/VXFile.h"

namespace
{

void Put16(std::vector<u8>& out, u16 v)
{
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
}

void Put32(std::vector<u8>& out, u32 v)
{
    Put16(out, static_cast<u16>(v));
    Put16(out, static_cast<u16>(v >> 16));
}

} // namespace

std::vector<u8> TFSpriteScriptWriter::Encode(u32 bankStamp, const std::vector<TFSpriteScriptProfile>& profiles)
{
    std::vector<u8> out;
    Put32(out, bankStamp);
    Put16(out, static_cast<u16>(profiles.size()));
    for (const TFSpriteScriptProfile& profile : profiles)
    {
        u8 name[32] = {};
        // Stops after 31 characters, so the last of the 32 zeroed bytes stays a NUL.
        for (size_t i = 0; i < profile.name.size() && i < 31; ++i)
            name[i] = static_cast<u8>(profile.name[i]);
        out.insert(out.end(), name, name + 32);
        Put16(out, static_cast<u16>(profile.sequences.size()));
        Put16(out, profile.maxWidth);
        Put16(out, profile.maxHeight);
        Put32(out, static_cast<u32>(profile.offsetX));
        Put32(out, static_cast<u32>(profile.offsetY));
        for (const TFSpriteScriptSequence& sequence : profile.sequences)
        {
            // A sequence header and a frame record both take 14 bytes; the reader skips frames by
            // that size.
            Put16(out, static_cast<u16>(sequence.frames.size()));
            Put16(out, sequence.keyFrame);
            Put32(out, static_cast<u32>(sequence.anchorX));
            Put32(out, static_cast<u32>(sequence.anchorY));
            Put16(out, sequence.animation);
            for (const TFSpriteScriptFrame& frame : sequence.frames)
            {
                Put32(out, frame.frameId);
                Put16(out, frame.duration);
                Put16(out, static_cast<u16>(frame.stride));
                Put16(out, static_cast<u16>(frame.hotX));
                Put16(out, static_cast<u16>(frame.hotY));
                Put16(out, frame.event);
            }
        }
    }
    return out;
}

bool TFSpriteScriptWriter::Write(const std::string& path, u32 bankStamp,
                                 const std::vector<TFSpriteScriptProfile>& profiles)
{
    std::vector<u8> bytes = Encode(bankStamp, profiles);
    VXFile file;
    const bool written = file.Open(path, VXFILE_WRITE) == VXFILE_OK &&
                         file.Serialize(bytes.data(), static_cast<u32>(bytes.size())) == VXFILE_OK;
    // Close runs before the write's result is looked at, so a failed write closes the file too,
    // and a failed close also gives false.
    return file.Close() == VXFILE_OK && written;
}
