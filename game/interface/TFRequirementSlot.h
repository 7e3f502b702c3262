#pragma once

#include "VXLibNG/VXTypes.h"
#include "game/interface/VXWidgetFramePicture.h"
#include "game/interface/VXWidgetPictureBlend.h"

struct TFCharacterProfile;

// One place of the requirements row: a required character (character set), a required action
// (action set) or a free place of the team (neither). Only the first two use mark and overlay.
struct TFRequirementSlot
{
    u32 action = 0;
    const TFCharacterProfile* character = nullptr;
    VXWidgetFramePicture icon;
    // Frame 0 met, 1 not met.
    VXWidgetFramePicture mark;
    // Shown while a selected PC meets the requirement.
    VXWidgetPictureBlend overlay;

    bool IsCharacter() const { return character != nullptr; }
    bool IsAction() const { return action != 0; }
    bool IsOptional() const { return !IsCharacter() && !IsAction(); }
};
