#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXViewport.h"

#include <vector>

struct TFElementSignal;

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
};

// The base of everything placed on a level: characters, objects, effects and moving scenery.
// This is the least the engine's lists, tick and draw list need; the element kinds refine it.
// The human and PC questions below answer as a plain element would until the character classes
// override them.
class TFElement
{
public:
    explicit TFElement(u32 kindWord);
    virtual ~TFElement();
    TFElement(const TFElement&) = delete;
    TFElement& operator=(const TFElement&) = delete;

    // The per-tick step; false asks the engine to take the element out of the world.
    virtual bool Update() { return true; }
    // Advances and draws the element into a surface at a zoom, within the visible map box; flags
    // 0x80000000 draw it as selected. Returns its frame signals (owned by the element) or null.
    virtual TFElementSignal* Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32 flags);
    virtual bool HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode);
    virtual bool IsDead() const { return false; }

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
    // The start record index a PC was placed at (65535 none).
    virtual u16 GetStartIndex() const { return 65535; }
    // The character profile's ordering value: the PC with the greatest is selected at the start.
    virtual u16 GetOrderingValue() const { return 0; }
    // The PC the mission's scripts know as the hero.
    virtual bool IsHero() const { return false; }
    // Mobile scenery that does no harm to humans it runs over.
    virtual bool IsHarmless() const { return true; }

    // The map point: the sprite's position projected onto the ground (x, y - z).
    VXGeoPoint2D GetMapPoint() const { return VXGeoPoint2D(x, y - z); }
    // The handle that messages and scripts name the element by (0 names none).
    u32 GetHandle() const { return serial + 1; }

    // True when a is drawn before b: the smaller depth, equal depths by the lower creation serial.
    static bool CompareDepth(const TFElement* a, const TFElement* b)
    {
        return a->depth < b->depth || (a->depth == b->depth && a->serial < b->serial);
    }
    // The creation serial counter; the engine resets it when it is built.
    static u32& SerialCounter();

    u32 kind;
    u16 code = 0;
    u32 serial;
    u8 inWorld = 1;
    u16 registryIndex = 65535;
    // Sprite position (map units, z the height above the ground), layer and draw depth.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    u16 layer = 0;
    float depth = 0.0f;
    u16 actionState = 0;
    // PC state the engine reads and writes: availability and the message countdown (-1 idle).
    u8 available = 1;
    i32 messageCountdown = -1;
};
