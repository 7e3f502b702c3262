#pragma once

#include "game/elements/TFElementObject.h"

#include <string>

// The prototype of one item kind: loads the kind's sprite once per mission; the objects of that
// kind copy it. Never placed on the map.
class TFElementObjectTemplate : public TFElementObject
{
public:
    // One row of the item table.
    struct Item
    {
        u32 itemIndex;
        u16 code;
        const char* fileName;
        const char* profileName;
        u8 paletteFlag;
    };
    static constexpr u32 kFirstBonus = 14, kLastBonus = 25, kFirstRelic = 26, kLastRelic = 32;

    TFElementObjectTemplate(const std::string& fileName, const std::string& profileName, u16 elementCode,
                            u32 itemIndex, u8 paletteFlag);

    bool HitTest(const VXGeoPoint2D&, TFElement*, u32) override { return false; }
    TFElementSignal* GetInteraction(TFElement*) override { return nullptr; }
    bool Interact(const VXGeoPoint2D&, u32, TFElement*) override { return false; }
    TFElementSignal* Animate(VXSurfaceId, float, const VXGeoBoundingBox2D&, u32) override { return nullptr; }
    bool Update() override { return false; }

    // Every item kind the game knows.
    static const std::vector<Item>& ItemTable();
    // The row of an item index, or null.
    static const Item* FindItem(u32 itemIndex);
    // The row of an element code, or null.
    static const Item* FindItemByCode(u16 code);

    // The global map from item index to template; it owns the templates.
    static void RegisterItemTemplate(i32 itemIndex, TFElementObjectTemplate* itemTemplate);
    static TFElementObjectTemplate* GetItemTemplate(i32 itemIndex);
    static void DestroyItemTemplates();
    // Builds and registers a template for every row of the item table.
    static void CreateItemTemplates();
};
