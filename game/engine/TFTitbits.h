#pragma once

#include "game/engine/TFSpriteWorkSurface.h"
#include "game/engine/TFTitbit.h"

#include "VXLibNG/VXAnimatedSprite.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXViewport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TFElement;
class TFElementActorHuman;
class TFElementActorPC;
class TFEngine;
class TFFrameHolder;
class TFSprite;
class VXDrawManager;
class VXFile;
class VXFont;
class VXResourceManager;

// The level's titbits: small marks over the map drawn in the elements' depth order (icons over
// characters, numbers floating up, dust, alert marks, destination and zone marks). Producers add
// them by kind; the engine's tick ages them, the frame render draws them interleaved with the
// humans and the level savegame keeps them. One per level, inside the engine; its pointer is
// published while it lives. It also writes the engine's and the interface's texts in its fonts.
class TFTitbits
{
    template <class> friend struct TFSavedMembersProbe;

public:
    // Sequences of the shared sprite, and the resource each is made of.
    static constexpr u16 kSequenceCount = 38;
    static const u16 kSequenceResources[kSequenceCount];
    // Bytes of one saved record.
    static constexpr u32 kRecordSize = 47;

    // engine: the level whose selection and tick the marks read (null: none selected, tick 0).
    explicit TFTitbits(TFEngine* engine = nullptr);
    ~TFTitbits();
    TFTitbits(const TFTitbits&) = delete;
    TFTitbits& operator=(const TFTitbits&) = delete;

    static TFTitbits* GetInstance();

    // Once the level's resources are loaded: the sprite's sequences, the work surface and the
    // ambiance colour. Always 0.
    u32 LoadGraphics(VXResourceManager& resources);

    // --- Adding and removing ---
    // id -1 asks for a new identifier; returns the identifier, or -1 when refused.
    i32 AddTitbit(const VXGeoVector3D& position, u16 layer, u32 kind, TFElement* owner, u16 param,
                  TFElement* linkedElement, bool withTwin, i32 id);
    void RemoveTitbit(u32 kind, const TFElement* owner);
    bool HasTitbit(u32 kind, const TFElement* owner) const;
    // The actor's kind-1 marks, unless it is knocked out; true when one went.
    bool RemoveActorMark(const TFElementActorHuman* actor);
    // The marks of the identifier a PC's action slot holds; false for -1 or nothing matched.
    bool RemovePCSlotTitbit(const TFElementActorPC* pc, u16 slot);
    bool RemoveFollowMarks();
    void SetSlotHighlight(const TFElementActorPC* pc, u16 slot, bool on);
    void ClearHighlights();
    // `param` of the first mark with the identifier; 65535 for none.
    u16 GetParamById(i32 id) const;
    // Some mark with the identifier is a twin (kind 17).
    bool HasTwin(i32 id) const;
    // Forgets every reference to an element that leaves the level: its marks go.
    void ForgetElement(const TFElement* element);
    // Removes every mark.
    void Clear();

    // --- Per tick and per frame ---
    void Update();
    void BeginFrame();
    // Draws, from the frame's cursor on, every mark whose depth is not above maxDepth.
    bool DrawUpTo(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& viewBox, float maxDepth);
    void DrawTitbit(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& viewBox, u16 index);
    // The dotted links from a selected PC to the marks of its action slots.
    bool DrawSlotLinks(const TFElementActorPC* pc);
    // Told of each destination or icon mark drawn, at its point on the map, and of each slot
    // link drawn with the dots it set; the tools print them, the game leaves them empty.
    static inline std::function<void(const TFTitbit& mark, const VXGeoPoint2D& at)> markDrawn;
    static inline std::function<void(const TFElementActorPC& pc, const VXGeoPoint2D& from,
                                     const VXGeoPoint2D& to, u32 dots)>
        slotLinkDrawn;

    // --- Texts (on the back buffer) ---
    bool DrawText(const std::u16string& text, const VXGeoBoundingBox2D& box, u32 flags);
    bool DrawOutlinedLine(const std::u16string& text, const VXGeoPoint2D& point);
    // Flag 2: one line centred in the box's width.
    bool DrawOutlinedText(const std::u16string& text, const VXGeoBoundingBox2D& box, u32 flags);

    // Savegame: next id, count, then 47 bytes a record. A count the file cannot hold or a kind
    // beyond the table refuses the whole list.
    bool Serialize(VXFile& file);

    // --- Inspection ---
    const std::vector<TFTitbit>& GetTitbits() const { return titbits; }
    std::vector<TFTitbit>& GetTitbits() { return titbits; }
    TFSprite* GetSprite() const { return sprite.get(); }
    u32 GetBlinkCounter() const { return blinkCounter; }
    float GetDotPhase() const { return dotPhase; }
    i32 GetNextId() const { return nextId; }
    u16 GetFrameCount(u32 which) const { return which < 3 ? frameCounts[which] : 0; }
    VXSurfaceId GetWorkSurface() const { return workSurface.Get(); }

    // Sorts by ascending depth, equal depths in list order; the list is nearly sorted from the
    // frame before, so this costs one pass and the moves of the marks that changed place.
    static void SortByDepth(std::vector<TFTitbit>& marks);

private:
    // The depth the mark gets when added, and the one each frame refreshes (false: keep).
    float InitialDepth(const TFTitbit& mark) const;
    bool RefreshedDepth(const TFTitbit& mark, float& depth) const;
    bool IsLinkedSelected(const TFTitbit& mark) const;
    u32 Tick() const;
    // Draws frame `frame` of sequence `sequence` with its top-left corner at `corner` on the
    // map; the sprite's ground point (what masks hide it behind) is `maskPoint` on `layer`.
    // Returns false when the frame is off the view or missing.
    bool DrawSprite(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& viewBox, u16 sequence, u16 frame,
                    const VXGeoPoint2D& corner, const VXGeoPoint2D& maskPoint, u16 layer, u8 applyMasks,
                    u32 maskQuery, u32 flags, u32 blit);
    void DrawNumber(const TFTitbit& mark, float zoom, const VXGeoBoundingBox2D& viewBox);
    void EraseIf(bool (*match)(const TFTitbit&, const void*), const void* context, bool* any);

    u16 drawCursor = 0;
    std::unique_ptr<TFSprite> sprite;
    TFSpriteWorkSurface workSurface;
    u16 frameCounts[3] = {}; // sequences 7, 9 and 20: the lifetimes of kinds 5, 7 and 11
    std::vector<TFTitbit> titbits;
    VXDrawManager* drawManager = nullptr;
    TFFrameHolder* frameHolder = nullptr;
    std::unique_ptr<VXFont> textFont;
    std::unique_ptr<VXFont> outlineFont; // may be null: no outline
    VXAnimatedSprite fontDrawable;
    u16 shadeColour = 0;
    u32 blinkCounter = 15;
    float dotPhase = 0.0f;
    i32 nextId = 0;
    TFEngine* engine = nullptr;
};
