// Filing of elements in the engine's kind lists, their removal, and the per-frame draw list with
// the masked effects merged in.

#include "EngineTestSupport.h"

#include "game/script/TFScript.h"

#include <map>
#include <set>

namespace
{

class EngineListsTest : public EngineFixture
{
protected:
    void SetUp() override { MakeEngine(320, 240); }

    // The names of the lists that hold the element.
    std::set<std::string> ListsOf(const TFElement* e)
    {
        const std::map<std::string, const TFElementKindList*> lists = {
            {"all", &engine->allElements},     {"actors", &engine->actors},
            {"pcs", &engine->pcs},             {"npcs", &engine->npcs},
            {"mobiles", &engine->mobiles},     {"masked", &engine->maskedFx},
            {"flat", &engine->flatFx},         {"drawables", &engine->drawables},
            {"side0", &engine->sideMembers[0]}, {"side1", &engine->sideMembers[1]},
            {"soldiers0", &engine->sideSoldiers[0]}, {"soldiers1", &engine->sideSoldiers[1]},
            {"soldiers", &engine->soldiers}};
        std::set<std::string> names;
        for (const auto& [name, list] : lists)
            if (list->Contains(e))
                names.insert(name);
        return names;
    }
};

TEST_F(EngineListsTest, ElementsAreFiledByKind)
{
    struct Case
    {
        const char* name;
        u32 kind;
        float z;
        bool masked;
        u16 side;
        std::set<std::string> lists;
    };
    const std::vector<Case> cases = {
        {"flat effect", 1, 0.0f, false, 0, {"all", "flat"}},
        {"raised effect", 1, 3.0f, false, 0, {"all", "drawables"}},
        {"masked effect", 1, 3.0f, true, 0, {"all", "masked"}},
        {"effect with kind bit 2 on the ground", 5, 0.0f, false, 0, {"all", "drawables"}},
        {"animal", 0, 0.0f, false, 0, {"all", "drawables", "actors"}},
        {"civilian", 4, 0.0f, false, 0, {"all", "drawables", "actors", "npcs"}},
        {"PC", 12, 0.0f, false, 0, {"all", "drawables", "actors", "pcs", "side0"}},
        {"soldier of side 1", 20, 0.0f, false, 1,
         {"all", "drawables", "actors", "npcs", "soldiers", "side1", "soldiers1"}},
        {"soldier of side 0", 20, 0.0f, false, 0,
         {"all", "drawables", "actors", "npcs", "soldiers", "side0", "soldiers0"}},
        {"mobile scenery", 2, 0.0f, false, 0, {"all", "drawables", "mobiles"}},
        {"object", 3, 0.0f, false, 0, {"all", "drawables"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* e = new FakeElement(c.kind);
        e->z = c.z;
        e->side = c.side;
        if (c.masked)
            e->maskLine = {{0, 10}, {50, 10}};
        engine->AddElement(e, false, true);
        EXPECT_EQ(ListsOf(e), c.lists);
        engine->RemoveElement(e, false, false);
        EXPECT_EQ(ListsOf(e), std::set<std::string>{});
        EXPECT_FALSE(e->inWorld);
        delete e;
    }
}

TEST_F(EngineListsTest, RemovalsUndoFilingWhateverChangedMeanwhile)
{
    auto* pc = new FakeElement(12);
    engine->AddElement(pc, true, true);
    EXPECT_EQ(TFScript::GetRegistrySize(), 1u);
    engine->allElements.changed = engine->pcs.changed = 0;
    EXPECT_TRUE(engine->RemoveElement(pc, true, false));
    EXPECT_TRUE(engine->RemoveElement(pc, true, false)); // twice is harmless
    EXPECT_TRUE(engine->allElements.changed);
    EXPECT_EQ(TFScript::GetRegistrySize(), 0u);
    delete pc;

    // A mobile's parts go into every list with it, even when the mobile itself is kept out of
    // the list of all elements, and leave with it.
    // A carried effect with a mask line is filed with the masked effects, and leaves them too.
    auto* part = new FakeElement(3);
    auto* veil = new FakeElement(1);
    veil->z = 3.0f;
    veil->maskLine = {{0, 10}, {50, 10}};
    auto* mobile = new FakeElement(2);
    mobile->parts = {part, veil};
    engine->AddElement(mobile, false, false);
    EXPECT_EQ(ListsOf(part), (std::set<std::string>{"all", "drawables"}));
    EXPECT_EQ(ListsOf(veil), (std::set<std::string>{"all", "masked"}));
    EXPECT_EQ(ListsOf(mobile), (std::set<std::string>{"drawables", "mobiles"}));
    engine->RemoveElement(mobile, false, false);
    EXPECT_EQ(ListsOf(part), std::set<std::string>{});
    EXPECT_EQ(ListsOf(veil), std::set<std::string>{});
    delete mobile;
    delete part;
    delete veil;

    // An effect filed flat that rose since is still found and removed.
    auto* effect = new FakeElement(1);
    engine->AddElement(effect, false, true);
    effect->z = 12.0f;
    effect->maskLine = {{0, 0}, {9, 9}};
    engine->RemoveElement(effect, false, false);
    EXPECT_EQ(ListsOf(effect), std::set<std::string>{});
    delete effect;

    // Deactivating only keeps every list.
    auto* actor = new FakeElement(4);
    engine->AddElement(actor, false, true);
    engine->RemoveElement(actor, false, true);
    EXPECT_FALSE(actor->inWorld);
    EXPECT_EQ(ListsOf(actor), (std::set<std::string>{"all", "drawables", "actors", "npcs"}));
}

// Draw order names: drawables d<depth>, the masked effect M.
TEST_F(EngineListsTest, DrawListMergesMaskedEffectsByTheirLine)
{
    // The mask line runs from (0, 100) to (200, 100) and on to (400, 60).
    auto* effect = new FakeElement(1, 200, 100, 0);
    effect->z = 1.0f;
    effect->maskLine = {{0, 100}, {200, 100}, {400, 60}};
    engine->AddElement(effect, false, true);
    struct Drawable
    {
        const char* name;
        float x, y, depth;
        bool active;
    };
    const std::vector<Drawable> drawables = {
        {"above", 100, 50, 5, true},         // behind the line: before the effect
        {"on the line", 100, 100, 1, true},  // cross product 0: after the effect
        {"below", 150, 150, 2, true},        // in front
        {"above right part", 300, 70, 9, true},  // (300, 80) is the line there: behind
        {"left, higher", -20, 90, 7, true},  // left of the line, above the effect's own y (99)
        {"right, lower", 500, 70, 8, true},  // right of the line: also above its own y, not its end's
        {"right, below", 500, 120, 10, true}, // right of the line, below the effect
        {"inactive above", 120, 40, 3, false}, // behind but not active: keeps its place after
    };
    std::map<TFElement*, std::string> names{{effect, "M"}};
    for (const Drawable& d : drawables)
    {
        auto* e = new FakeElement(3, d.x, d.y, d.depth);
        e->inWorld = d.active ? 1 : 0;
        engine->AddElement(e, false, true);
        names[e] = d.name;
    }
    engine->BuildDrawList();
    std::vector<std::string> order;
    for (TFElement* e : engine->frameDrawList)
        order.push_back(names[e]);
    EXPECT_EQ(order, (std::vector<std::string>{"above", "left, higher", "right, lower", "above right part", "M",
                                               "on the line", "below", "inactive above", "right, below"}));

    // An inactive effect is left out; its drawables keep their depth order.
    effect->inWorld = 0;
    engine->BuildDrawList();
    order.clear();
    for (TFElement* e : engine->frameDrawList)
        order.push_back(names[e]);
    EXPECT_EQ(order, (std::vector<std::string>{"on the line", "below", "inactive above", "above", "left, higher",
                                               "right, lower", "above right part", "right, below"}));
}

TEST_F(EngineListsTest, EqualDepthsDrawInCreationOrderAndOnePointLinesCountAsEmpty)
{
    auto* first = new FakeElement(3, 0, 0, 4);
    auto* second = new FakeElement(3, 0, 0, 4);
    engine->AddElement(second, false, true);
    engine->AddElement(first, false, true);
    engine->BuildDrawList();
    EXPECT_EQ(engine->frameDrawList.items, (std::vector<TFElement*>{first, second}));

    FakeElement effect(1, 0, 50);
    effect.maskLine = {{10, 200}};
    FakeElement above(3, 10, 40), below(3, 10, 60);
    EXPECT_TRUE(TFEngine::IsBehindMaskLine(effect, above));
    EXPECT_FALSE(TFEngine::IsBehindMaskLine(effect, below));
}

TEST_F(EngineListsTest, RenderDrawsEverythingOnceAndSelectedPCsAsSelected)
{
    MakeMap(640, 480);
    auto* flat = new FakeElement(1);
    auto* pc = new FakeElement(12, 0, 0, 2);
    auto* other = new FakeElement(12, 0, 0, 1);
    for (TFElement* e : {static_cast<TFElement*>(flat), static_cast<TFElement*>(pc), static_cast<TFElement*>(other)})
        engine->AddElement(e, false, true);
    engine->selection.Append(pc);
    engine->UpdateView();
    EXPECT_EQ(FakeElement::drawLog, (std::vector<TFElement*>{flat, other, pc}));
    EXPECT_EQ(pc->lastFlags, 0x80000000u);
    EXPECT_EQ(other->lastFlags, 0u);
}

TEST_F(EngineListsTest, EndOfLoadFilesWhatTheGangPlacementAddsAndAlignsTheRegistry)
{
    // Loaded before: a mobile of two parts (three entries of all elements) and a registered object.
    auto* mobile = new FakeElement(2);
    auto* partA = new FakeElement(3);
    auto* partB = new FakeElement(3);
    mobile->parts = {partA, partB};
    engine->AddElement(mobile, false, true);
    engine->AddElement(new FakeElement(3), true, true);
    std::vector<FakeElement*> placed;
    engine->placeGang = [&](TFElementKindList& all, const std::vector<TFBeamMe>& starts) {
        for (const TFBeamMe& start : starts)
            if (start.index != 1) // nobody for the second start
            {
                auto* pc = new FakeElement(12);
                pc->startIndex = start.index;
                all.Append(pc);
                placed.push_back(pc);
            }
    };
    std::vector<TFBeamMe> starts(3);
    for (u16 i = 0; i < 3; ++i)
        starts[i].index = i;
    engine->startRecordCount = 3;
    engine->FileLoadedElements(starts);
    EXPECT_EQ(engine->registryCountAtLoad, 1u);
    EXPECT_EQ(engine->pcs.items, (std::vector<TFElement*>{placed[0], placed[1]}));
    EXPECT_EQ(engine->drawables.Size(), 6u); // mobile, two parts, object, two PCs: each once
    EXPECT_EQ(TFScript::GetRegistrySize(), 4u);
    EXPECT_EQ(TFScript::GetRegisteredElement(1), placed[0]);
    EXPECT_EQ(TFScript::GetRegisteredElement(2), nullptr);
    EXPECT_EQ(TFScript::GetRegisteredElement(3), placed[1]);
}

TEST_F(EngineListsTest, DeletingTheEngineDeletesOnlyItsElements)
{
    static int alive = 0;
    struct Counted : FakeElement
    {
        explicit Counted(u32 k) : FakeElement(k) { ++alive; }
        ~Counted() override { --alive; }
    };
    auto* owned = new Counted(3);
    auto* listedOnly = new Counted(3);
    engine->AddElement(owned, false, true);
    engine->AddElement(listedOnly, false, false);
    engine.reset();
    EXPECT_EQ(alive, 1);
    delete listedOnly;
}

} // namespace
