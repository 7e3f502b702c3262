#pragma once

#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSpriteBankWriter.h"
#include "game/engine/TFSpriteLevel.h"
#include "game/engine/TFSpriteScriptWriter.h"
#include "game/engine/TFSpriteScriptor.h"

#include "platform/FileSystem.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Works inside a folder as the game does in its own: a bank of `frames` small frames (frame f is
// f + 1 pixels wide and 2 high, filled with colour 0x100 + f) under Data, scripts under
// Data\Characters and Data\Animations. Restores the folder, the level values and the scriptor.
class SpriteDataFolder
{
public:
    explicit SpriteDataFolder(const std::string& folder, u32 frames = 8,
                              const std::function<void(TFSpriteBankWriter&)>& more = nullptr)
        : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
        std::filesystem::create_directories("Data/Characters");
        std::filesystem::create_directories("Data/Animations");
        platform::FileSystem::ForgetListings();
        TFSpriteBankWriter writer;
        for (u32 f = 0; f < frames; ++f)
        {
            TFSpriteImage image;
            image.width = static_cast<u16>(f + 1);
            image.height = 2;
            image.pixels.assign(size_t(image.width) * 2, static_cast<u16>(0x100 + f));
            writer.AddSpanFrame(image);
        }
        if (more)
            more(writer);
        writer.Write(TFFrameHolder::kBankName, TFFrameHolder::kIndexName);
        stamp = writer.GetStamp();
        holder.Load();
    }
    ~SpriteDataFolder()
    {
        TFSpriteScriptor::Destroy();
        TFSpriteLevel::ambiance = m_ambiance;
        TFSpriteLevel::animationPaused = m_paused;
        TFSpriteLevel::shadowColour = m_shadow;
        std::filesystem::current_path(m_previous);
        platform::FileSystem::ForgetListings();
    }

    // Writes a script file at a game path ("Data\\Characters\\hero.tfs").
    void Script(const std::string& path, const std::vector<TFSpriteScriptProfile>& profiles, u32 withStamp = 0)
    {
        std::filesystem::path native = platform::FileSystem::ToNative(path);
        std::filesystem::create_directories(native.parent_path());
        platform::FileSystem::ForgetListings();
        TFSpriteScriptWriter::Write(path, withStamp ? withStamp : stamp, profiles);
        platform::FileSystem::ForgetListings();
    }

    TFFrameHolder holder;
    u32 stamp = 0;

private:
    std::filesystem::path m_previous;
    u32 m_ambiance = TFSpriteLevel::ambiance;
    u8 m_paused = TFSpriteLevel::animationPaused;
    u16 m_shadow = TFSpriteLevel::shadowColour;
};

// A sequence of `count` frames from frame `first`, each of duration `duration` and stride `stride`.
inline TFSpriteScriptSequence Sequence(u16 animation, u32 first, u16 count, u16 duration = 0, i16 stride = 0,
                                       u16 keyFrame = 0)
{
    TFSpriteScriptSequence s;
    s.animation = animation;
    s.keyFrame = keyFrame;
    for (u16 i = 0; i < count; ++i)
        s.frames.push_back({first + i, duration, stride, 0, 0, static_cast<u16>(i + 1)});
    return s;
}

// A profile whose animations each have 16 direction sequences.
inline TFSpriteScriptProfile DirectionalProfile(const std::string& name,
                                                const std::vector<TFSpriteScriptSequence>& animations)
{
    TFSpriteScriptProfile p;
    p.name = name;
    p.maxWidth = 8;
    p.maxHeight = 2;
    for (const TFSpriteScriptSequence& s : animations)
        for (int d = 0; d < 16; ++d)
            p.sequences.push_back(s);
    return p;
}
