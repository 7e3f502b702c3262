/*
 * Builds and keeps one template per item kind, from which map objects copy their look.
 * CreateItemTemplates goes through the fixed item table and registers a template for each kind
 * whose sprite file exists; GetItemTemplate then answers by item index, with null for a kind that
 * has none. The registry holds raw pointers and owns them: DestroyItemTemplates deletes them all.
 * Objects keep a pointer to the template they copied, so templates should go only when no object
 * will use its own any more.
 */
#include "game/elements/TFElementObjectTemplate.h"

#include "game/engine/TFSprite.h"
#include "game/engine/TFSpriteScriptor.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"

#include <map>

namespace
{
std::map<i32, TFElementObjectTemplate*>& Templates()
{
    // Never destroyed: an engine kept to the end of the process still frees its templates (or
    // holds them) after the statics are gone.
    static auto& templates = *new std::map<i32, TFElementObjectTemplate*>;
    return templates;
}
} // namespace

// The base constructor leaves inWorld at 0 and nothing here raises it, so a template is itself
// neither clickable nor drawn as an object.
TFElementObjectTemplate::TFElementObjectTemplate(const std::string& fileName, const std::string& profileName,
                                                 u16 elementCode, u32 index, u8 palette)
    : TFElementObject(11, 0, 0)
{
    code = elementCode;
    itemIndex = index;
    // The profile has to be set first, because the surface below takes its size from the sprite.
    sprite->SetScriptProfile(TFSpriteScriptor::kItems, fileName, profileName, 0);
    if (drawManager)
    {
        const VXSurfaceId surface = drawManager->CreateSurface(sprite->GetSurfaceWidth(), sprite->GetSurfaceHeight());
        // With -1 stored here, CopyFromTemplate gives its objects no render surface either.
        renderSurface = surface == VXSURFACE_INVALID ? -1 : static_cast<i32>(surface);
    }
    paletteFlag = palette;
}

// Each row holds item index, element code, sprite file, profile name and palette flag. Indices run
// from 3 to 32 and both they and the codes are unique, which lets the two searches stop at the
// first match. Codes do not follow the index order: 14 has 0x4002 and 15 has 0x4001.
const std::vector<TFElementObjectTemplate::Item>& TFElementObjectTemplate::ItemTable()
{
    static const std::vector<Item> items = {
        {3, 0x3009, "ACCESSORIES_Ale", "ACCESSOIRES Ale", 1},
        {4, 0x3002, "ACCESSORIES_Apple", "ACCESSOIRES Pomme", 1},
        {5, 0x3001, "ACCESSORIES_Arrow", "ACCESSOIRES Fleche", 1},
        {6, 0x3004, "ACCESSORIES_Stone", "ACCESSOIRES Cailloux", 1},
        {7, 0x3003, "ACCESSORIES_MoneyBag", "ACCESSOIRES Bourse d'argent", 1},
        {8, 0x3008, "ACCESSORIES_Coin", "ACCESSOIRES Piece d'or", 1},
        {9, 0x3007, "ACCESSORIES_Net", "ACCESSOIRES Filet", 1},
        {10, 0x3006, "ACCESSORIES_WaspSting", "Guepe", 1},
        {11, 0x3005, "ACCESSORIES_Wasp", "ACCESSOIRES Guepes", 1},
        {12, 0x400C, "BONUS_Parchment", "BONUS Parchemin", 0},
        {13, 0x300A, "ACCESSORIES_Coat", "Manteau", 1},
        {14, 0x4002, "BONUS_FourLeavedClover", "BONUS Trefle", 0},
        {15, 0x4001, "BONUS_Ale", "BONUS Ale", 0},
        {16, 0x4004, "BONUS_Apples", "BONUS Pommes", 0},
        {17, 0x4003, "BONUS_Arrows", "BONUS Fleches", 0},
        {18, 0x4005, "BONUS_Shield", "Shield", 0},
        {19, 0x4006, "BONUS_LegOfLamb", "BONUS Gigots", 0},
        {20, 0x4007, "BONUS_Nets", "BONUS Filets", 0},
        {21, 0x4008, "BONUS_Plants", "BONUS Plantes", 0},
        {22, 0x4009, "BONUS_MoneyBag", "BONUS Bourses d'argent", 0},
        {23, 0x400D, "BONUS_GoldBagsRansom", "BONUS Sac d'or rancon", 0},
        {24, 0x400A, "BONUS_Stones", "BONUS Cailloux", 0},
        {25, 0x400B, "BONUS_WaspsNest", "BONUS Guepes", 0},
        {26, 0x400E, "Relic_Ampulla", "Huile", 0},
        {27, 0x400F, "Relic_Spoon", "Cuillere", 0},
        {28, 0x4010, "Relic_Crown", "Couronne", 0},
        {29, 0x4011, "Relic_Stamp", "Sceau", 0},
        {30, 0x4012, "Relic_Sceptre", "Sceptre", 0},
        {31, 0x4013, "Relic_Book", "Registre", 0},
        {32, 0x4014, "Relic_Sword", "Epee", 0},
    };
    return items;
}

// The returned pointer stays valid, since the table is built once and never changed. An index
// outside the table, such as 2 or 33, gives null.
const TFElementObjectTemplate::Item* TFElementObjectTemplate::FindItem(u32 index)
{
    for (const Item& item : ItemTable())
        if (item.itemIndex == index)
            return &item;
    return nullptr;
}

// The reverse lookup: 0x4002 finds the row of item 14.
const TFElementObjectTemplate::Item* TFElementObjectTemplate::FindItemByCode(u16 elementCode)
{
    for (const Item& item : ItemTable())
        if (item.code == elementCode)
            return &item;
    return nullptr;
}

// Takes over the pointer but does not delete one already stored under the index; the caller has to
// do that first, as CreateItemTemplates does.
void TFElementObjectTemplate::RegisterItemTemplate(i32 index, TFElementObjectTemplate* itemTemplate)
{
    Templates()[index] = itemTemplate;
}

TFElementObjectTemplate* TFElementObjectTemplate::GetItemTemplate(i32 index)
{
    // Looks up with find because the index operator would add a null entry for every unknown item.
    const auto found = Templates().find(index);
    return found == Templates().end() ? nullptr : found->second;
}

void TFElementObjectTemplate::DestroyItemTemplates()
{
    for (auto& [index, itemTemplate] : Templates())
        delete itemTemplate;
    // Clearing drops the dead pointers, so a second call has nothing to delete and the templates
    // can be created anew.
    Templates().clear();
}

// Can be run again to reload the templates, but objects that copied from the earlier ones still
// point at them and need a fresh CopyFromTemplate.
void TFElementObjectTemplate::CreateItemTemplates()
{
    u32 missing = 0;
    for (const Item& item : ItemTable())
    {
        // A game folder without an item's sprites has no template for it: a level that places
        // such an item is refused when it is read.
        if (!VXFile::Exists(std::string("Data\\Characters\\") + item.fileName + ".tfs"))
        {
            // Only counted here, so that a folder lacking many items produces one report at the
            // end and not one per item.
            ++missing;
            continue;
        }
        // A template registered again replaces the pointer: the old one goes first.
        delete GetItemTemplate(static_cast<i32>(item.itemIndex));
        RegisterItemTemplate(static_cast<i32>(item.itemIndex),
                             new TFElementObjectTemplate(item.fileName, item.profileName, item.code, item.itemIndex,
                                                         item.paletteFlag));
    }
    if (missing)
        ReportError(0, __FILE__, __LINE__, "ACHTUNG : %u item kinds have no sprites and no template", missing);
}
