#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>
#include <vector>

// Sprite-script files (".tfs") as the data tools and the tests write them.
struct TFSpriteScriptFrame
{
    u32 frameId = 0;
    u16 duration = 0;
    i16 stride = 0;
    i16 hotX = 0;
    i16 hotY = 0;
    u16 event = 0;
};

struct TFSpriteScriptSequence
{
    u16 animation = 0;
    u16 keyFrame = 0;
    i32 anchorX = 0;
    i32 anchorY = 0;
    std::vector<TFSpriteScriptFrame> frames;
};

struct TFSpriteScriptProfile
{
    std::string name; // at most 31 characters are kept with their NUL
    u16 maxWidth = 0;
    u16 maxHeight = 0;
    i32 offsetX = 0;
    i32 offsetY = 0;
    std::vector<TFSpriteScriptSequence> sequences;
};

class TFSpriteScriptWriter
{
public:
    static std::vector<u8> Encode(u32 bankStamp, const std::vector<TFSpriteScriptProfile>& profiles);
    static bool Write(const std::string& path, u32 bankStamp, const std::vector<TFSpriteScriptProfile>& profiles);
};
