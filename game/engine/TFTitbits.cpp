// The titbits' list: adding, ageing and removing marks, their depth order, the texts and the
// savegame record. Drawing is in TFTitbitsDraw.cpp.

#include "game/engine/TFTitbits.h"

#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFSaveFields.h"
#include "game/elements/TFPosture.h"

#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFOrder.h"
#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFSpriteLevel.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/TFFontManager.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXFont.h"
#include "VXLibNG/VXSerialize.h"
#include "VXLibNG/VXTextLayout.h"

#include <cstring>

namespace
{

// The newest instance, or null once that one is gone. The dust hook captures nothing and finds the
// titbits through it.
TFTitbits* s_titbits = nullptr;

// The kinds that sort with their owner's sprite: a little in front of it (the icon strip a
// little behind it, so that the owner's other marks lie over it).
constexpr float kInFront = 0.01f;
// A mark without an owner never has its depth refreshed, so there this gap is what keeps the twin
// under its icon.
constexpr float kTwinBehind = 0.001f;
// Large enough that a number is drawn after marks that lie up to 1000 units in front of its owner.
constexpr float kNumberInFront = 1000.1f;

// The current order of an actor: its code, or the empty code.
u32 OrderCode(const TFElement* element)
{
    // A null element or one that is no actor fails the cast and gets the empty code, so callers
    // need no check.
    const auto* actor = dynamic_cast<const TFElementActor*>(element);
    return actor && actor->currentOrder ? actor->currentOrder->code : TFOrder::kEmptyCode;
}

// The character index of a PC's posture mark, by its profile's name (the hero: 0).
u16 PostureIndex(const TFElement* owner)
{
    const auto* pc = dynamic_cast<const TFElementActorPC*>(owner);
    if (!pc || pc->IsHero() || !pc->GetProfile())
        return 0;
    static const char* const kNames[] = {"Bramwell",  "OrrinAshby", "Friar Hobb", "Wystan",
                                         "LadyElsbeth", "FellHandA", "FellHandB",  "FellHandC"};
    // The place in the list plus one: the third name gives 3. An unknown name falls through to 0,
    // the hero's index.
    for (u16 i = 0; i < 8; ++i)
        if (pc->GetProfile()->typeName == kNames[i])
            return static_cast<u16>(i + 1);
    return 0;
}

// Reports the failure and returns false, so that Serialize can leave in one statement.
bool TitbitFailed(VXFile& file)
{
    TFSaveFields(file).Failed("titbit");
    return false;
}

} // namespace

TFTitbits::TFTitbits(TFEngine* owningEngine)
    : sprite(std::make_unique<TFSprite>()), drawManager(VXDrawManager::GetInstance()),
      frameHolder(TFFrameHolder::GetInstance()), fontDrawable(VXSURFACE_SCREEN), engine(owningEngine)
{
    // Either font may be missing; the text methods test for it before each use.
    textFont = TFFontManager::Instance().GetFont("Titbits");
    outlineFont = TFFontManager::Instance().GetFont("Background");
    if (textFont)
        textFont->Attach(&fontDrawable, 0);
    if (outlineFont)
        outlineFont->Attach(&fontDrawable, 0);
    // The latest one constructed takes over both the pointer and the dust hook.
    s_titbits = this;
    // Fast runs raise dust through the titbits.
    TFSpriteLevel::raiseDust = [](const VXGeoVector3D& at, u16 layer)
    {
        // The id -1 asks for a new one. Dust has no owner, so it takes the layer given and stays
        // at its point.
        if (s_titbits)
            s_titbits->AddTitbit(at, layer, TitbitKindRunDust, nullptr, 0, nullptr, false, -1);
    };
}

TFTitbits::~TFTitbits()
{
    // Only the instance in charge takes the hook down; an older one that goes later must not cut
    // off its successor.
    if (s_titbits == this)
    {
        s_titbits = nullptr;
        TFSpriteLevel::raiseDust = nullptr;
    }
}

TFTitbits* TFTitbits::GetInstance()
{
    return s_titbits;
}

// --- Adding and removing ------------------------------------------------------------------------

i32 TFTitbits::AddTitbit(const VXGeoVector3D& position, u16 layer, u32 kind, TFElement* owner, u16 param,
                         TFElement* linkedElement, bool withTwin, i32 id)
{
    // Puffs and dust only when the player wants them.
    if (!TFEngine::ProfileGraphics().showTitbits && (kind == 5 || kind == 6 || kind == 7))
        return -1;
    // The mark and what it is tied to.
    TFTitbit mark;
    mark.kind = kind;
    mark.param = param;
    mark.owner = owner;
    mark.linkedElement = linkedElement;
    mark.position = position;
    // The id is taken before the refusals below, so a number of 0 or a posture mark without an
    // owner can leave a gap in the ids. -1 never names a mark here: it asks for an id on the way
    // in and means refused on the way out.
    mark.id = id != -1 ? id : nextId++;
    // A number of nothing is not shown.
    if (kind == TitbitKindNumber && param == 0)
        return -1;
    // A posture mark follows its PC; without one it has nothing to show.
    if (kind == TitbitKindPosture && !owner)
        return -1;
    // The layer: the owner's, else the one given.
    mark.layer = owner ? owner->layer : (layer == 65535 ? 0 : layer);
    // One stun mark per actor.
    if (owner && kind == TitbitKindStun)
        RemoveActorMark(dynamic_cast<const TFElementActorHuman*>(owner));
    // A posture mark shows the owner's posture.
    if (kind == TitbitKindPosture)
        mark.frame = PostureIndex(owner);
    // Its depth among the marks, and it is kept.
    mark.depth = InitialDepth(mark);
    // Added at the end whatever its depth; the next BeginFrame sorts it into place.
    titbits.push_back(mark);
    // An icon may have a twin beside it.
    if (withTwin)
    {
        // The copy keeps the id, so removal and highlighting by id reach the icon and its twin
        // together.
        TFTitbit twin = mark;
        twin.kind = TitbitKindIconTwin;
        twin.depth = mark.depth - kTwinBehind;
        titbits.push_back(twin);
    }
    return mark.id;
}

// Picks the depth a new mark starts with. Marks of an element sort with that element, the rest
// with the map point they stand on: with an owner at depth 200 and a point at y 180, an alert gets
// 200.01 and a trail 180.01. Without an owner the point serves for both.
float TFTitbits::InitialDepth(const TFTitbit& mark) const
{
    const float point = mark.position.y;
    const float base = mark.owner ? mark.owner->depth : point;
    switch (mark.kind)
    {
    case TitbitKindStun:
    case TitbitKindDazed:
    case TitbitKindIcon:
    case TitbitKindAlert:
    case TitbitKindDestination:
    case TitbitKindSoldierMark:
    case TitbitKindNPCMark:
    case TitbitKindPosture:
    case TitbitKindZone:
        return base + kInFront;
    case TitbitKindNumber:
        return base + kNumberInFront;
    default:
        // Puffs, dust, trails, the cursor mark and the reserved kinds stand on their point.
        return point + kInFront;
    }
}

// Gives the new depth of a mark that moves with its owner. An owner at depth 200 puts an alert at
// 200.01 and an icon at 199.99. False leaves the depth as it is, which is the case for marks
// without an owner and for kinds such as numbers and destinations even with one.
bool TFTitbits::RefreshedDepth(const TFTitbit& mark, float& depth) const
{
    if (!mark.owner)
        return false;
    switch (mark.kind)
    {
    case TitbitKindStun:
    case TitbitKindDazed:
    case TitbitKindAlert:
    case TitbitKindSoldierMark:
    case TitbitKindNPCMark:
    case TitbitKindPosture:
    case TitbitKindZone:
        depth = mark.owner->depth + kInFront;
        return true;
    case TitbitKindIcon:
    case TitbitKindIconTwin:
        depth = mark.owner->depth - kInFront;
        return true;
    default:
        return false;
    }
}

// Removes the marks the callback accepts. The optional result tells whether the list became
// shorter.
void TFTitbits::EraseIf(bool (*match)(const TFTitbit&, const void*), const void* context, bool* any)
{
    const size_t before = titbits.size();
    std::erase_if(titbits, [&](const TFTitbit& mark) { return match(mark, context); });
    if (any)
        *any = titbits.size() != before;
    // A removal shifts the marks behind it, so the cursor's index no longer fits. From 0, the next
    // DrawUpTo begins with the first mark again.
    drawCursor = 0;
}

// A null owner is a value like any other here: it removes the marks of that kind that have no
// owner.
void TFTitbits::RemoveTitbit(u32 kind, const TFElement* owner)
{
    std::erase_if(titbits, [&](const TFTitbit& mark) { return mark.kind == kind && mark.owner == owner; });
    drawCursor = 0;
}

bool TFTitbits::HasTitbit(u32 kind, const TFElement* owner) const
{
    for (const TFTitbit& mark : titbits)
        if (mark.kind == kind && mark.owner == owner)
            return true;
    return false;
}

bool TFTitbits::RemoveActorMark(const TFElementActorHuman* actor)
{
    // A knocked-out actor keeps its mark. The null test lets AddTitbit pass on the result of a
    // cast that failed.
    if (!actor || actor->knockedOut)
        return false;
    const size_t before = titbits.size();
    std::erase_if(titbits, [&](const TFTitbit& mark)
                  { return mark.kind == TitbitKindStun && mark.owner == actor; });
    drawCursor = 0;
    return titbits.size() != before;
}

bool TFTitbits::RemovePCSlotTitbit(const TFElementActorPC* pc, u16 slot)
{
    if (!pc || slot >= TFElementActorPC::kSlotCount)
        return false;
    const i32 id = pc->GetSlot(slot).markId;
    // A slot whose id is -1 has no mark, so the list is left alone.
    if (id == -1)
        return false;
    const size_t before = titbits.size();
    // Takes an icon's twin along with it. The slot itself still holds the old id afterwards.
    std::erase_if(titbits, [&](const TFTitbit& mark) { return mark.id == id; });
    drawCursor = 0;
    return titbits.size() != before;
}

bool TFTitbits::RemoveFollowMarks()
{
    const size_t before = titbits.size();
    std::erase_if(titbits, [](const TFTitbit& mark) { return mark.kind == TitbitKindFollowMark; });
    drawCursor = 0;
    return titbits.size() != before;
}

void TFTitbits::SetSlotHighlight(const TFElementActorPC* pc, u16 slot, bool on)
{
    if (!pc || slot >= TFElementActorPC::kSlotCount)
        return;
    const i32 id = pc->GetSlot(slot).markId;
    if (id == -1)
        return;
    // Goes through the whole list and does not stop at the first match, so that an icon and its
    // twin blink together.
    for (TFTitbit& mark : titbits)
        if (mark.id == id)
            mark.highlighted = on ? 1 : 0;
}

// A highlight lasts only until this runs, so whoever wants one to stay must set it again each
// time.
void TFTitbits::ClearHighlights()
{
    for (TFTitbit& mark : titbits)
        mark.highlighted = 0;
}

u16 TFTitbits::GetParamById(i32 id) const
{
    // An icon and its twin hold the same number when they are added, so the first match will do.
    for (const TFTitbit& mark : titbits)
        if (mark.id == id)
            return mark.param;
    return 65535;
}

bool TFTitbits::HasTwin(i32 id) const
{
    for (const TFTitbit& mark : titbits)
        if (mark.id == id && mark.kind == TitbitKindIconTwin)
            return true;
    return false;
}

// Must run before an element is deleted, since Update and BeginFrame read through the owner
// pointer. Marks that only link to the element stay, but with a null link they count as linked to
// any selection.
void TFTitbits::ForgetElement(const TFElement* element)
{
    std::erase_if(titbits, [&](const TFTitbit& mark) { return mark.owner == element; });
    for (TFTitbit& mark : titbits)
        if (mark.linkedElement == element)
            mark.linkedElement = nullptr;
    drawCursor = 0;
}

void TFTitbits::Clear()
{
    // The id counter goes on, so ids handed out earlier are not given to new marks.
    titbits.clear();
    drawCursor = 0;
}

// --- Per tick -----------------------------------------------------------------------------------

void TFTitbits::Update()
{
    // From the last to the first, so that removals leave the marks still to visit in place.
    for (size_t i = titbits.size(); i-- > 0;)
    {
        TFTitbit& mark = titbits[i];
        bool remove = false;
        switch (mark.kind)
        {
        case TitbitKindStun:
            // An owned mark lasts as long as its human is alive and knocked out. One without an
            // owner counts down in param: 3 is removed on the third tick. The test for 0 comes
            // first because the decrement would wrap to 65535.
            if (mark.owner)
            {
                const auto* human = dynamic_cast<const TFElementActorHuman*>(mark.owner);
                remove = !human || !human->knockedOut || human->IsDead();
            }
            else
                remove = mark.param == 0 || --mark.param == 0;
            break;
        case TitbitKindDazed:
        {
            const auto* human = dynamic_cast<const TFElementActorHuman*>(mark.owner);
            // Stays while the current order is 101 or 103, or while a soldier's AI substate is
            // 237. Only the low five bits of the element's kind are compared.
            const u32 code = OrderCode(mark.owner);
            const bool apple = human && (human->kind & 31) == ElementSoldier && human->GetAISubstate() == 237;
            remove = !apple && code != 101 && code != 103;
            break;
        }
        case TitbitKindNumber:
            // The frame is an age here: it reaches 25 on the 25th tick and the mark goes on the
            // 26th.
            if (mark.frame >= 25)
                remove = true;
            else
                ++mark.frame;
            break;
        case TitbitKindMobilePuff:
            // Moves on unless the two low random bits are both 0, about three ticks in four, so
            // puffs born together drift apart.
            if (TFRandom::Next() & 3)
                ++mark.frame;
            // A puff without pictures has nothing left to show.
            if (mark.frame >= frameCounts[0])
                remove = true;
            else
                mark.position.z += static_cast<float>(2 + TFRandom::Below(4));
            break;
        case TitbitKindRunDust:
        case TitbitKindProjectileTrail:
        {
            // The count is that of the kind's own pictures. With 8 of them frames 0 to 7 are shown
            // and the eighth tick removes the mark; with none the first tick does.
            const u16 count = frameCounts[mark.kind == TitbitKindRunDust ? 1 : 2];
            ++mark.frame;
            if (mark.frame >= count)
                remove = true;
            else
                mark.position.z += 1.0f;
            break;
        }
        case TitbitKindAlert:
            // Sequence 0 stands still. The others move on every second tick: the timer goes to 1,
            // then to 2, which resets it and steps the frame.
            if (mark.sequence != 0 && ++mark.frameTimer > 1)
            {
                mark.frameTimer = 0;
                ++mark.frame;
                // Sequence 11 repeats its first 8 frames; the others run through all of theirs.
                // The frame is kept in the mark, because the sprite is shared.
                const u16 wrap = mark.sequence == 11 ? 8 : sprite->GetFrameCount(mark.sequence);
                if (mark.frame >= wrap)
                    mark.frame = 0;
            }
            break;
        case TitbitKindCursorMark:
            // Lasts until the next tick, so its producer has to add it again for as long as it
            // should show.
            remove = true;
            break;
        case TitbitKindPosture:
        {
            // Kept while the owner hides (postures 21 and 22).
            remove = !mark.owner ||
                     (mark.owner->posture != PostureHiding && mark.owner->posture != PostureHidingLow);
            break;
        }
        default:
            break; // 3, 10, 13, 14, 16, 17: only their producers remove them
        }
        if (remove)
        {
            // After this the reference no longer names the removed mark, so nothing may use it
            // until the next round.
            titbits.erase(titbits.begin() + static_cast<std::ptrdiff_t>(i));
            drawCursor = 0;
        }
    }
}

void TFTitbits::SortByDepth(std::vector<TFTitbit>& marks)
{
    // Insertion sort: stable, and a pass of comparisons when little moved since the last frame.
    for (size_t i = 1; i < marks.size(); ++i)
    {
        // Equal depths are left as they are, which keeps marks of the same depth from swapping
        // places between frames.
        if (!(marks[i].depth < marks[i - 1].depth))
            continue;
        // Copied out first, because the shifting below overwrites its place. For depths 1, 3, 2
        // the 3 moves up one and the 2 goes in before it.
        TFTitbit moving = marks[i];
        size_t j = i;
        do
        {
            marks[j] = marks[j - 1];
            --j;
        } while (j > 0 && moving.depth < marks[j - 1].depth);
        marks[j] = moving;
    }
}

// Prepares a frame and must run before its first DrawUpTo. Depths are refreshed first and sorted
// after, since DrawUpTo stops at the first mark that lies too deep and relies on rising order.
void TFTitbits::BeginFrame()
{
    // Runs from 15 down to 0 and round again, a cycle of 16 frames.
    blinkCounter = blinkCounter == 0 ? 15 : blinkCounter - 1;
    dotPhase += 1.0f;
    // After 10 comes 11, which wraps to 1, so the phase never leaves the range Serialize accepts.
    if (dotPhase > 10.0f)
        dotPhase -= 10.0f;
    drawCursor = 0;
    for (size_t i = titbits.size(); i-- > 0;)
    {
        float depth = 0.0f;
        if (RefreshedDepth(titbits[i], depth))
            titbits[i].depth = depth;
    }
    SortByDepth(titbits);
}

// Meant to be called several times a frame with a growing limit, so that marks can be laid between
// other pictures. The cursor remembers how far it got: limits 100 and 200 draw the marks up to 100
// first, then those above 100 up to 200.
bool TFTitbits::DrawUpTo(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& viewBox, float maxDepth)
{
    while (drawCursor < titbits.size() && titbits[drawCursor].depth <= maxDepth)
    {
        DrawTitbit(surface, zoom, viewBox, drawCursor);
        ++drawCursor;
    }
    return true;
}

u32 TFTitbits::Tick() const
{
    return engine ? engine->tick : 0;
}

bool TFTitbits::IsLinkedSelected(const TFTitbit& mark) const
{
    if (!engine)
        return false;
    // A mark tied to no element shows as soon as anything is selected.
    if (!mark.linkedElement)
        return !engine->selection.IsEmpty();
    for (TFElement* selected : engine->selection)
        if (selected == mark.linkedElement)
            return true;
    return false;
}

// --- Texts --------------------------------------------------------------------------------------

bool TFTitbits::DrawText(const std::u16string& text, const VXGeoBoundingBox2D& box, u32 flags)
{
    if (!textFont)
        return false;
    VXTextLayout layout;
    layout.DrawText(textFont.get(), text, box, flags, 0, true);
    return true;
}

// Draws the text four times in the outline font, one unit off along each diagonal, then once in
// the text font on top. The order matters, as the outline would cover the text otherwise. Without
// an outline font the plain text is still drawn; without a text font the result is false.
bool TFTitbits::DrawOutlinedLine(const std::u16string& text, const VXGeoPoint2D& point)
{
    if (outlineFont)
    {
        VXTextLayout layout;
        for (const VXGeoVector2D& offset : {VXGeoVector2D(-1, -1), VXGeoVector2D(-1, 1), VXGeoVector2D(1, -1),
                                            VXGeoVector2D(1, 1)})
            layout.DrawLine(outlineFont.get(), text, point + offset, 1);
    }
    if (!textFont)
        return false;
    VXTextLayout layout;
    return layout.DrawLine(textFont.get(), text, point, 1);
}

bool TFTitbits::DrawOutlinedText(const std::u16string& text, const VXGeoBoundingBox2D& box, u32 flags)
{
    // Flag 2 centres one line at the top of the box. In a box from x 100 to 300, a text 80 wide
    // starts at 160; one 240 wide starts at 80, left of the box.
    if (flags & 2)
    {
        const float width = textFont ? static_cast<float>(textFont->GetTextWidth(text)) : 0.0f;
        const VXGeoPoint2D point(box.min.x + (box.max.x - box.min.x - width) * 0.5f, box.min.y);
        return DrawOutlinedLine(text, point);
    }
    VXTextLayout layout;
    if (outlineFont)
        for (const VXGeoVector2D& offset : {VXGeoVector2D(-1, -1), VXGeoVector2D(-1, 1), VXGeoVector2D(1, -1),
                                            VXGeoVector2D(1, 1)})
            layout.DrawText(outlineFont.get(), text, box + offset, flags, 0, true);
    if (!textFont)
        return false;
    layout.DrawText(textFont.get(), text, box, flags, 0, true);
    return true;
}

// --- Savegame -----------------------------------------------------------------------------------

bool TFTitbits::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFTitbits"))
        return TitbitFailed(file);
    TFSaveFields f(file);
    u32 count = static_cast<u32>(titbits.size());
    if (!f.Plain("TFTitbits nextId", nextId))
        return false;
    // The blink and the dot phase as the game that saved stood, so that a loaded game blinks its
    // marks and lays the slot line's dots where that game does. Older savegames start both over.
    u32 blink = blinkCounter;
    // Read into locals, so a load that fails partway leaves the running blink and dot phase alone.
    float phase = dotPhase;
    // Saving always writes the two phases; loading expects them only from the archive version that
    // brought them in. Reading them from an older file would shift every field after them.
    const bool phasesKept = !file.IsReading() || file.GetVersion() >= ArchiveTitbitPhases;
    if (phasesKept)
    {
        if (!f.Range("blinkCounter", blink, 0u, 15u) || !f.Real("dotPhase", phase, 0.0f, 10.0f))
            return false;
    }
    if (file.IsReading())
    {
        // Emptied before the count is read, so a failure there leaves no marks of the previous
        // game behind.
        titbits.clear();
        drawCursor = 0;
    }
    if (!f.Count("TFTitbits count", count, kRecordSize))
        return false;
    // Makes blank marks for the loop below, which serves both directions: it fills them on a load
    // and writes the existing ones on a save.
    if (file.IsReading())
        titbits.resize(count);
    for (TFTitbit& mark : titbits)
    {
        // Both depth fields go through this one local, so on a load the second value read is the
        // one kept.
        float depth = mark.depth;
        // The depth goes out twice, as the savegame has always kept it. A titbit's layer is its
        // owner's (65535: above every layer); its ids may repeat, as the script gives them.
        bool ok = f.Range("TFTitbit kind", mark.kind, 0u, u32(TitbitKindCount - 1)) &&
                  f.Plain("TFTitbit frameTimer", mark.frameTimer) && f.Plain("TFTitbit frame", mark.frame) &&
                  f.Plain("TFTitbit sequence", mark.sequence) && f.Plain("TFTitbit param", mark.param) &&
                  f.Coordinate("TFTitbit depth", depth) && f.Coordinate("TFTitbit depth", depth) &&
                  f.Plain("TFTitbit layer", mark.layer) &&
                  (!file.IsReading() || mark.layer == 65535 ||
                   TFSaveFields::CheckLayer("TFTitbit layer", mark.layer)) &&
                  f.Flag("TFTitbit highlighted", mark.highlighted) && f.Plain("TFTitbit id", mark.id) &&
                  TFElement::SerializeElementPointer(file, mark.owner) &&
                  TFElement::SerializeElementPointer(file, mark.linkedElement) &&
                  f.Coordinate("TFTitbit position", mark.position.x) &&
                  f.Coordinate("TFTitbit position", mark.position.y) &&
                  f.Coordinate("TFTitbit position", mark.position.z);
        if (!ok)
        {
            // A failed load drops the whole list, as some marks are only half filled; a failed
            // save keeps the marks.
            if (file.IsReading())
                titbits.clear();
            return false;
        }
        mark.depth = depth;
    }
    if (file.IsReading())
    {
        // For older savegames both start at the end of their cycle: the next BeginFrame brings the
        // blink to 14 and the dot phase to 1.
        blinkCounter = phasesKept ? blink : 15;
        dotPhase = phasesKept ? phase : 10.0f;
    }
    return true;
}
