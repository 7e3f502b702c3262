#pragma once

#include "game/elements/TFElementSignal.h"

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXGeoVector3D.h"
#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXViewport.h"

#include <memory>
#include <vector>

template <typename T> class TFIndexedList;
class TFBondLine;
class TFFastFindGrid;
class TFMotionEdgeLine;
class TFObstacleLine;
class TFFrameHolder;
class TFPathFinder;
class TFPositionInterface;
class TFSequenceElement;
class TFSequenceManager;
class TFSprite;
struct TFSpriteDrawParams;
class VXDrawManager;
class VXFile;
class TFGraphicConfig;

// The kind word's low bits: what the engine files an element by.
enum TFElementKindBits : u32
{
    ElementClassMask = 3, // & 3: 0 actor, 1 effect, 2 mobile scenery, 3 object
    ElementActor = 0,
    ElementEffect = 1,
    ElementMobile = 2,
    ElementObject = 3,
    ElementHuman = 4,     // & 7
    ElementNPC = 4,       // & 15
    ElementPC = 12,       // & 15
    ElementCivilian = 4,  // & 31
    ElementSoldier = 20,  // & 31
    ElementProjectile = 7, // & 15
    ElementMaskedFX = 5,  // & 15
    ElementTarget = 9,    // & 15
};

// Class codes that elements carry beside their kind word (objects take their item code).
enum ElementClassCode : u16
{
    ClassCodePC = 0x0001,
    ClassCodeNPC = 0x0101,
    ClassCodeCivilian = 0x0102,
    ClassCodeSoldier = 0x0103,
    ClassCodeTarget = 0x0800,
    ClassCodeFX = 0x1001,
    ClassCodeMaskedFX = 0x1002,
    ClassCodeMobile = 0x1003,
};

// The managers an element borrows from the running level. The engine (or a test) fills the
// shared record before it builds elements; each element copies it at construction.
struct TFElementServices
{
    TFSequenceManager* sequenceManager = nullptr;
    VXDrawManager* drawManager = nullptr;
    TFFastFindGrid* grid = nullptr;
    TFFrameHolder* frameHolder = nullptr;
    TFPathFinder* pathFinder = nullptr;
    // The level's blip suppression: new elements then start without their blip.
    u8 suppressBlips = 0;
    // The level's ambiance colour, the highlight blend of every element.
    u16 ambianceColour = 0;
};

// The base of everything placed on a level: characters, objects, effects and moving scenery.
// It owns the element's animated sprite (whose placement holds where the element stands), its
// creation serial and its one pending notification record. The defaults below answer as a plain
// element would; the element kinds override what they take part in.
class TFElement
{
    template <class> friend struct TFSavedMembersProbe;

public:
    explicit TFElement(u32 kindWord, u8 blipFlag = 0);
    virtual ~TFElement();
    TFElement(const TFElement&) = delete;
    TFElement& operator=(const TFElement&) = delete;

    // --- Virtual operations common to every element ---
    virtual bool IsInvulnerable() { return false; }
    virtual bool QueryReserved() { return false; }
    virtual bool IsInSpecialState() { return false; }
    virtual u32 GetReservedValue() { return 3; }
    virtual void GetMotionVector(VXGeoVector2D& out) { out = VXGeoVector2D(0.0f, 0.0f); }
    virtual bool HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode);
    // The pointer hovers the element for the acting actor: a cursor record, or null.
    virtual TFElementSignal* GetInteraction(TFElement* /*actor*/) { return nullptr; }
    // A click on the element for the acting actor, at the map point with the click flags (1
    // single, 8 double); true when it started something.
    virtual bool Interact(const VXGeoPoint2D& /*point*/, u32 /*flags*/, TFElement* /*actor*/) { return false; }
    // Advances and draws the element into a surface at a zoom, within the visible map box; flags
    // 0x80000000 draw it as selected. Returns its frame signals (owned by the element) or null.
    virtual TFElementSignal* Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32 flags);
    // A flat effect's picture drawn into a surface whose pixel (0, 0) is the box's top-left map
    // point, at a zoom, without advancing it (effects draw themselves; nothing else does).
    virtual void DrawOnGround(VXSurfaceId /*surface*/, float /*zoom*/, const VXGeoBoundingBox2D& /*box*/) {}
    // The per-tick step; false asks the engine to take the element out of the world.
    virtual bool Update() { return true; }
    virtual float GetHeight();
    virtual void GetCenterPoint(VXGeoVector3D& out);
    virtual void UnBlip() { blip = 0; }
    virtual void LoadFromProtoLevel(VXFile& /*file*/) {}
    virtual void LoadFromMission(VXFile& /*file*/) {}
    virtual bool Serialize(VXFile& file);
    // Postures 12 and 13 (dead) are left only for 7 (carried).
    virtual void SetPosture(u32 newPosture);
    // Only humans live: every other element answers dead, so nothing takes it for a character
    // to follow, fight or heal.
    virtual bool IsDead() const { return true; }
    virtual void OnElementEnded(TFSequenceElement* /*element*/) {}
    // An element offered by the sequence manager; false refuses it.
    virtual bool StartSequenceElement(TFSequenceElement* /*element*/) { return false; }
    virtual void ProcessSendMessage(TFSequenceElement* /*element*/) {}
    virtual bool IsAttackingTarget(TFElement* /*element*/) { return false; }
    virtual void LeaveLevel(u32 /*argument*/) {}
    virtual bool HasSpecialOrder() { return false; }
    // The posts and walls the element puts in the way of a walker (asking) for the movement
    // step's anti-collision; they live with the element and hold for the current tick.
    virtual void CollectObstacles(TFIndexedList<TFObstacleLine*>& /*posts*/, TFIndexedList<TFMotionEdgeLine*>& /*walls*/,
                                  const TFElement* /*asking*/)
    {
    }

    // Effects: the mask line (points by growing x) behind which other elements are hidden.
    virtual const std::vector<VXGeoPoint2D>& GetMaskLine() const;
    // Mobile scenery: its parts, which the engine files with it.
    virtual const std::vector<TFElement*>& GetParts() const;

    // Humans and PCs.
    virtual u16 GetSide() const { return 0; }
    virtual i16 GetHealth() const { return 100; }
    virtual bool IsKnockedOut() const { return false; }
    virtual u32 GetFightWord() const { return 0; }
    virtual bool IsDeathAllowed() const { return true; }
    virtual TFElement* GetCaptor() const { return nullptr; }
    // A PC's tick timer (-1 at rest): the engine steps it once a tick, and it answers true on
    // the one tick it runs out; the engine's portrait signal starts it.
    virtual bool TickTimer() { return false; }
    virtual void SetTickTimer(i32 /*ticks*/) {}
    // The start record index a PC was placed at (65535 none).
    virtual u16 GetStartIndex() const { return 65535; }
    // The character profile's ordering value: the PC with the greatest is selected at the start.
    virtual u16 GetOrderingValue() const { return 0; }
    // The PC the mission's scripts know as the hero.
    virtual bool IsHero() const { return false; }
    // Mobile scenery that does no harm to humans it runs over.
    virtual bool IsHarmless() const { return true; }

    // --- Placement ---
    TFSprite* GetSprite() const { return sprite.get(); }
    TFPositionInterface& GetPlacement() const;
    u32 GetPosture() const { return posture; }
    // The map point: the sprite's position projected onto the ground (x, y - z).
    VXGeoPoint2D GetMapPoint() const { return VXGeoPoint2D(x, y - z); }
    // Copies the sprite's placement into the position fields the engine's lists read.
    void SyncFromSprite();
    // A newly placed element is where it is meant to be: its movement target and target point
    // become its place, so that standing there counts as on its way nowhere.
    void TakePlaceAsMoveTarget();
    // The world point is the movement target in all three coordinates.
    bool IsAtMoveTarget() const;
    VXGeoVector3D GetSpriteHotSpot() const;
    void GetSpriteOrigin(VXGeoPoint2D& out) const;
    // Paints the current frame's outline, in the chosen outline colour and width, into the
    // outline surface and gives the boxes that copy it into the view; false when there is none.
    bool ComposeOutline(const VXGeoBoundingBox2D& visible, float zoom, VXGeoBoundingBox2D& source,
                        VXGeoBoundingBox2D& destination);
    // Draws the frame into the render surface and blends it into the view in the highlight colour
    // at the frame holder's mark translucency; false when nothing of it is in view.
    bool DrawHighlighted(TFSpriteDrawParams& params, VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible);
    u16 GetSectorId() const;
    void SetSectorById(u16 id);
    void CopyPlacement(const TFElement& other, bool atSpriteOrigin);
    void CrossBond(TFBondLine& bond);
    // True when this element draws before the other: smaller sprite depth, else lower serial.
    bool CompareDepth(const TFElement& other) const;
    // Takes the player's highlight option.
    void SetHighlightMode(const TFGraphicConfig& options);
    // The handle that messages and scripts name the element by (0 names none).
    u32 GetHandle() const { return serial + 1; }

    // True when a is drawn before b: the smaller depth, equal depths by the lower creation serial.
    static bool CompareDepth(const TFElement* a, const TFElement* b)
    {
        return a->depth < b->depth || (a->depth == b->depth && a->serial < b->serial);
    }
    // The creation serial counter; the engine resets it when it is built.
    static u32& SerialCounter();
    static TFElementServices& Services();
    static TFElement* FindElementBySerial(u32 serial, const std::vector<TFElement*>& elements);
    // While a savegame is read, the engine's list by serial (kept up to date by the engine as it
    // adds and removes elements), so that each reference resolves without a scan of the list.
    static void BeginSerialIndex(const std::vector<TFElement*>& elements);
    static void EndSerialIndex();
    static void NoteListed(TFElement* element, bool listed);
    // An element reference in a savegame: the creation serial, -1 for none. Reading resolves it
    // among the level's elements (ReferenceList, else the engine's list of every element); a serial
    // no element carries reads as none. A failed transfer leaves the slot as it was.
    static bool SerializeElementPointer(VXFile& file, TFElement*& slot);
    // The list references resolve against; null takes the running engine's list.
    static const std::vector<TFElement*>*& ReferenceList();

    u32 kind;
    u8 blip = 0;
    u16 code = 0;
    u32 serial;
    u8 inWorld = 1; // the active flag: cleared when the engine takes the element out
    TFElementSignal signal;
    std::unique_ptr<TFSprite> sprite;
    i32 renderSurface = -1;
    i32 outlineSurface = -1;
    TFSequenceManager* sequenceManager = nullptr;
    VXDrawManager* drawManager = nullptr;
    TFFastFindGrid* grid = nullptr;
    TFFrameHolder* frameHolder = nullptr;
    TFPathFinder* pathFinder = nullptr;
    u8 moveTo3DPending = 0;
    u8 moveTo2DPending = 0;
    VXGeoVector3D moveTarget3D;
    VXGeoPoint2D moveTarget2D;
    u8 offMap = 0;
    u16 registryIndex = 65535; // index in the script element registry
    u16 minimapCode = 1;
    u8 highlightMode = 1;
    u16 highlightColor = 0;
    u8 outlineRequested = 0;
    u16 outlineColors[5] = {};
    u32 outlineColorIndex = 0;
    u16 outlineWidth = 2;
    u8 inPortal = 0;

    // Position fields the engine's lists read: the sprite's world point (z the height above the
    // ground), layer and draw depth. Elements with a moving sprite keep them in step (SyncFromSprite).
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    u16 layer = 0;
    float depth = 0.0f;
    // The posture (standing 1, crouched 10, dead 12 and 13 ...) and the one before it: the word of
    // the sprite's placement record. Rules that speak of a sprite's or an element's action state
    // (the selection marker, the cursors, the clicks' stances, the game pad) mean this word, not
    // the actor's own TFElementActor::actionState.
    static constexpr u32 kLastPosture = 31; // postures run 0-24; a saved one past this is damage
    u32 posture = 0;
    u32 previousPosture = 0;
    // PC state the engine reads and writes: availability.
    u8 available = 1;
    // A byte the level's scripts set on their own elements (not saved).
    u8 scriptFlag = 0;
};
