#pragma once

// The player control with the real gang: the demo level loaded headless with the demo gang placed
// on its start records by the campaign, so that the control's questions reach real PCs through
// the gang's own control calls. A thin recorder on those calls notes what the control launches,
// cancels and says, and passes everything on.

#include "DemoDataFolder.h"
#include "ControlTestSupport.h"
#include "EngineLevelFiles.h"

#include "game/campaign/TFCampaign.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFGangControlCalls.h"
#include "game/engine/TFFrameHolder.h"
#include "tools/DemoSprites.h"
#include "tools/DemoTables.h"

// The demo level, the demo sprites and the demo tables in a temporary folder, written once for
// the program.
inline const std::string& GangDataFolder()
{
    static TempDir folder;
    static bool written = false;
    if (!written)
    {
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        for (const char* sub : {"Data/Characters", "Data/Animations", "Data/Configuration"})
            std::filesystem::create_directories(sub);
        platform::FileSystem::ForgetListings();
        written = demo_level::Write({}, {}, {}, {}, false, {}, demo_data::Folder()) && demo::WriteDemoSprites(demo_data::Folder()) && demo::WriteDemoTables("Data\\Configuration");
        std::filesystem::current_path(previous);
        platform::FileSystem::ForgetListings();
    }
    return folder.Path();
}

// The gang's control calls, noting the orders they launch, the actions they cancel and the
// remarks they have spoken before they do it.
class RecordingGangCalls : public TFGangControlCalls
{
public:
    using TFGangControlCalls::TFGangControlCalls;
    bool Launch(const TFControlOrder& order) override
    {
        for (const TFControlStep& step : order.steps)
            launched.push_back({step.actor, step.actionCode});
        orders.push_back(order);
        return TFGangControlCalls::Launch(order);
    }
    void CancelActions(TFElement* e, u16 state) override
    {
        cancels.push_back({e, state});
        TFGangControlCalls::CancelActions(e, state);
    }
    void Speak(TFElement* e, u16 remark) override
    {
        speeches.push_back({e, remark});
        TFGangControlCalls::Speak(e, remark);
    }
    void Clear()
    {
        launched.clear();
        orders.clear();
        cancels.clear();
        speeches.clear();
    }

    // The actor and action code of each launched order's steps.
    std::vector<std::pair<TFElement*, u32>> launched;
    std::vector<TFControlOrder> orders;
    std::vector<std::pair<TFElement*, u16>> cancels;
    std::vector<std::pair<TFElement*, u16>> speeches;
};

// An engine on the demo level with the demo gang: the hero (bow, jump) on start record 0, a
// peasant with the farmer's carry and one with the other carry beside it.
class GangControlFixture : public EngineFixture
{
protected:
    void SetUp() override
    {
        m_in = std::make_unique<InFolder>(GangDataFolder());
        MakeEngine(1024, 768);
        m_frameHolder = std::make_unique<TFFrameHolder>();
        m_frameHolder->SetDrawManager(manager.get());
        ASSERT_TRUE(m_frameHolder->Load());
        m_campaign = std::make_unique<TFCampaign>("Data\\Configuration", false);
        demo::RecruitDemoGang(*m_campaign);
        engine->placeGang = TFElementActorPC::PlaceGang;
        ASSERT_TRUE(engine->LoadLevel(DemoMission()));
        ASSERT_EQ(engine->pcs.Size(), 3u);
        calls = std::make_unique<RecordingGangCalls>(*engine);
        engine->controlCalls = calls.get();
        m_services = std::make_unique<EngineServices>(*engine);
        TFGameServices::Install(m_services.get());
        engine->SetOrigin(VXGeoPoint2D(300, 500));
    }
    void TearDown() override
    {
        TFGameServices::Install(nullptr);
        engine.reset();
        calls.reset();
        m_campaign.reset();
        m_frameHolder.reset();
        EngineFixture::TearDown();
        m_in.reset();
    }

    // The PC placed on a start record.
    TFElementActorPC* PC(u16 start)
    {
        for (TFElement* pc : engine->pcs.items)
            if (pc->GetStartIndex() == start)
                return static_cast<TFElementActorPC*>(pc);
        return nullptr;
    }
    TFMessenger& Messenger() { return TFMessenger::Instance(); }
    void Button(u32 code, TFElement* arg, u32 value = 0)
    {
        TFButtonMessage message(code, arg ? arg->GetHandle() : 0, value);
        Messenger().Dispatch(message);
    }
    void Command(u32 code, u32 value = 0)
    {
        TFCommandMessage message(code, value);
        Messenger().Dispatch(message);
    }
    // A pointer message (with buttons) at the screen point that shows map point p.
    void Pointer(const VXGeoPoint2D& p, u32 buttons)
    {
        const VXGeoPoint2D screen((p.x - engine->origin.x) * engine->zoom, (p.y - engine->origin.y) * engine->zoom);
        TFPointerMessage move(PtrMove, screen);
        Messenger().Dispatch(move);
        TFPointerMessage press(PtrButtons, screen, buttons);
        Messenger().Dispatch(press);
    }
    // An element of the test's own, filed with the engine and drawn this frame.
    template <typename T>
    T* Add(T* e)
    {
        engine->AddElement(e, false, true);
        engine->frameDrawList.Append(e);
        return e;
    }
    // The codes that the recorder saw launched for an actor, in order.
    std::vector<u32> LaunchedFor(TFElement* actor) const
    {
        std::vector<u32> out;
        for (const auto& [who, code] : calls->launched)
            if (who == actor)
                out.push_back(code);
        return out;
    }

    std::unique_ptr<RecordingGangCalls> calls;

private:
    std::unique_ptr<InFolder> m_in;
    std::unique_ptr<EngineServices> m_services;
    std::unique_ptr<TFFrameHolder> m_frameHolder;
    std::unique_ptr<TFCampaign> m_campaign;
};
