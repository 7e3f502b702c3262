#pragma once

// Shared pieces of the engine tests: a scriptable stand-in element, a map picture whose every
// pixel names its own position, and a fixture that builds an engine on a headless draw manager.

#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/start/TFMessenger.h"
#include "platform/DisplayDevice.h"
#include "VXLibNG/VXDrawManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// An element whose answers a test sets directly and which records what the engine asks of it.
class FakeElement : public TFElement
{
public:
    explicit FakeElement(u32 kindWord, float px = 0, float py = 0, float depthValue = 0) : TFElement(kindWord)
    {
        x = px;
        y = py;
        depth = depthValue;
    }
    bool Update() override
    {
        ++updates;
        return keepInWorld;
    }
    TFElementSignal* Animate(VXSurfaceId, float, const VXGeoBoundingBox2D&, u32 flags) override
    {
        drawLog.push_back(this);
        lastFlags = flags;
        return nullptr;
    }
    bool IsDead() const override { return dead; }
    const std::vector<VXGeoPoint2D>& GetMaskLine() const override { return maskLine; }
    const std::vector<TFElement*>& GetParts() const override { return parts; }
    u16 GetSide() const override { return side; }
    i16 GetHealth() const override { return health; }
    bool IsKnockedOut() const override { return knockedOut; }
    u32 GetFightWord() const override { return fightWord; }
    bool IsDeathAllowed() const override { return deathAllowed; }
    TFElement* GetCaptor() const override { return captor; }
    bool TickTimer() override
    {
        ++timerSteps;
        return tickTimer >= 0 && tickTimer-- == 0;
    }
    void SetTickTimer(i32 ticks) override { tickTimer = ticks; }
    u16 GetStartIndex() const override { return startIndex; }

    // Every Animate call of every fake element, in order.
    static std::vector<TFElement*> drawLog;

    bool keepInWorld = true;
    u32 updates = 0;
    u32 lastFlags = 0;
    bool dead = false;
    std::vector<VXGeoPoint2D> maskLine;
    std::vector<TFElement*> parts;
    u16 side = 0;
    i16 health = 100;
    bool knockedOut = false;
    u32 fightWord = 0;
    bool deathAllowed = false;
    TFElement* captor = nullptr;
    i32 tickTimer = -1;
    u32 timerSteps = 0;
    u16 startIndex = 65535;
};

inline std::vector<TFElement*> FakeElement::drawLog;

// The pixel the test map holds at (x, y): its position folded into 16 bits.
inline u16 MapPixel(i32 x, i32 y)
{
    return static_cast<u16>(x + y * 1280);
}

// An engine on a headless draw manager with a screen of the given size.
class EngineFixture : public ::testing::Test
{
protected:
    void MakeEngine(u16 width, u16 height)
    {
        platform::DisplayDevice::ClearFaults();
        engine.reset();
        manager.reset();
        if (!graphicsSaved)
            savedGraphics = TFEngine::ProfileGraphics();
        graphicsSaved = true;
        TFEngine::ProfileGraphics().resolution = VXGeoVector2D(width, height);
        manager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(manager->Initialize(width, height, 1));
        engine = std::make_unique<TFEngine>(manager.get(), nullptr);
        FakeElement::drawLog.clear();
    }
    void TearDown() override
    {
        engine.reset();
        manager.reset();
        TFMessenger::DestroyInstance();
        TFEngine::ProfileGraphics() = savedGraphics;
        platform::DisplayDevice::ClearFaults();
    }

    // Gives the engine a map surface painted with MapPixel.
    void MakeMap(u16 width, u16 height)
    {
        engine->mapSurface = manager->CreateSurface(width, height);
        ASSERT_NE(engine->mapSurface, VXSURFACE_INVALID);
        engine->mapSize = VXGeoVector2D(width, height);
        VXViewport view;
        ASSERT_TRUE(manager->GetViewport(engine->mapSurface, view));
        for (i32 y = 0; y < height; ++y)
            for (i32 x = 0; x < width; ++x)
                view.At(x, y) = MapPixel(x, y);
        ASSERT_TRUE(manager->ReleaseViewport(view));
    }

    // The first back-buffer pixel of the map area that differs from the map seen through the
    // camera (black outside the map), as a message; empty when all match.
    std::string CompareBackBuffer()
    {
        VXViewport view;
        if (!manager->GetViewport(VXSURFACE_BACKBUFFER, view))
            return "no back buffer";
        std::string failure;
        const i32 width = static_cast<i32>(engine->viewSize.x);
        const i32 height = static_cast<i32>(engine->viewSize.y) - TFEngine::kInterfaceRows;
        for (i32 sy = 0; sy < height && failure.empty(); ++sy)
            for (i32 sx = 0; sx < width && failure.empty(); ++sx)
            {
                const i32 mx = static_cast<i32>(engine->origin.x) + static_cast<i32>(sx / engine->zoom);
                const i32 my = static_cast<i32>(engine->origin.y) + static_cast<i32>(sy / engine->zoom);
                const bool onMap = mx < engine->mapSize.x && my < engine->mapSize.y;
                const u16 expected = onMap ? MapPixel(mx, my) : 0;
                if (view.At(sx, sy) != expected)
                    failure = "screen (" + std::to_string(sx) + "," + std::to_string(sy) + ") shows " +
                              std::to_string(view.At(sx, sy)) + ", map (" + std::to_string(mx) + "," +
                              std::to_string(my) + ") is " + std::to_string(expected);
            }
        manager->ReleaseViewport(view);
        return failure;
    }

    TFGraphicConfig savedGraphics;
    bool graphicsSaved = false;
    std::unique_ptr<VXDrawManager> manager;
    std::unique_ptr<TFEngine> engine;
};
