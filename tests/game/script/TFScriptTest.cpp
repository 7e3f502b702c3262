/*
 * Tests the registry that gives elements their script ids, and the current-actor pointer that
 * natives read. An id is an element's position in the registry, so removing an entry moves the
 * later ones down, and the new positions go to a writer function, which here stores them in a map
 * that the tests compare. The registry, the writer and the handles are global, so the Registry
 * fixture clears them after each test.
 */
#include "ScriptGameTestKit.h"

#include "game/elements/TFElement.h"
#include "game/script/TFScript.h"
#include "game/script/TFScriptHandles.h"

#include <map>

namespace
{

// The writer is a plain function pointer and can hold no state of its own, so it and the tests
// share this map.
std::map<const TFElement*, u16>& Indices()
{
    static std::map<const TFElement*, u16> indices;
    return indices;
}

void WriteIndex(TFElement* element, u16 index)
{
    Indices()[element] = index;
}

// Stand-ins for elements: only their addresses matter to the registry.
TFElement* Fake(int& storage)
{
    return reinterpret_cast<TFElement*>(&storage);
}

class Registry : public GameScriptTest
{
protected:
    void SetUp() override
    {
        GameScriptTest::SetUp();
        TFScript::ClearRegistry();
        Indices().clear();
        TFScript::SetScriptIndexWriter(&WriteIndex);
    }
    void TearDown() override
    {
        // Taken off first, so that emptying the registry cannot write into the map.
        TFScript::SetScriptIndexWriter(nullptr);
        TFScript::ClearRegistry();
        TFScriptHandles::ReleaseAll();
        GameScriptTest::TearDown();
    }
};

TEST_F(Registry, UnregisteringShiftsIdsAndRewritesTheirIndices)
{
    // Real elements: the registry reads the index an element keeps.
    TFElement a(ElementObject), b(ElementObject), c(ElementObject), stranger(ElementObject);
    TFScript::RegisterElement(&a);
    TFScript::RegisterElement(nullptr); // an empty gang slot
    TFScript::RegisterElement(&b);
    TFScript::RegisterElement(&c);
    EXPECT_EQ(Indices()[&c], 3);
    EXPECT_FALSE(TFScript::IsRegisteredElement(nullptr));
    EXPECT_FALSE(TFScript::IsRegisteredElement(&stranger));
    EXPECT_EQ(TFScript::GetFoundIndex(), -1);

    // Before: a 0, null 1, b 2, c 3. After: null 0, b 1, c 2; the empty slot moves like any other
    // entry.
    TFScript::UnregisterElement(&a);
    ASSERT_TRUE(TFScript::IsRegisteredElement(&b));
    EXPECT_EQ(TFScript::GetFoundIndex(), 1);
    EXPECT_EQ(Indices()[&b], 1);
    EXPECT_EQ(Indices()[&c], 2);
    EXPECT_EQ(TFScript::GetRegisteredElement(0), nullptr);

    EXPECT_TRUE(TFScript::SetRegisteredElement(&a, 0));
    EXPECT_EQ(Indices()[&a], 0);
    // Three entries leave 0 to 2 as valid positions.
    EXPECT_FALSE(TFScript::SetRegisteredElement(&a, 3));
    EXPECT_FALSE(TFScript::SetRegisteredElement(&a, -1));
    EXPECT_TRUE(Reported("registry index 3 outside the 3 entries"));
    EXPECT_EQ(TFScript::GetRegistrySize(), 3u);
}

TEST_F(Registry, CurrentActorNestsAndReachesScriptsAsAHandle)
{
    int outer = 0, inner = 0;
    const VMNativeEntry* table = VMCore::GetNativeTable();
    VMNativeArgs args{nullptr, 0};
    {
        TFScript::ActorScope first(Fake(outer));
        {
            TFScript::ActorScope second(Fake(inner));
            u32 handle = table[74].function(&args);
            EXPECT_EQ(TFScriptHandles::Resolve(handle, TFHandleKind::Element), static_cast<void*>(&inner));
        }
        EXPECT_EQ(TFScript::CurrentScriptActor, Fake(outer));
    }
    EXPECT_EQ(TFScript::CurrentScriptActor, nullptr);
    EXPECT_EQ(table[74].function(&args), 0u);
    TFScript::RegisterElement(Fake(outer));
    EXPECT_EQ(table[75].function(&args), 1u);
}

} // namespace
