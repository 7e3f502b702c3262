/*
 * Lets messenger tests run without a level: the fixture installs a fake game whose answers a test
 * sets through public fields, sends messages through the messenger, and reads back what a listener
 * heard. Queries on the game read those fields, while commands only leave a trace in them, such as
 * a count or the last value, for the test to check. Fields a test relies on must be set before it
 * dispatches, since they otherwise keep their defaults.
 */
#pragma once

// A stand-in for the level and the running game, and a listener that writes down every message
// it hears, so that tests can compare message sequences.

#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFGameServices.h"
#include "game/start/TFKeyConfig.h"
#include "game/start/TFMessageListener.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFPointerMessage.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FakeGame : public TFGameServices
{
public:
    struct Character
    {
        u16 slotAction[3] = {0, 0, 0};
        bool disabled[3] = {false, false, false};
        bool portraitEnabled[3] = {true, true, true};
        bool selectable = true;
        u16 selectedAction = 0;
        int highlights = 0;
    };

    bool selectionState = true;
    std::vector<u32> selection;
    std::vector<u32> pcs;
    std::map<u32, Character> characters;
    std::vector<u32> partyBar;
    std::unique_ptr<TFKeyConfig> keys;
    VXGeoPoint2D cursor;
    // Stays -1 until SetWheelFromMotion is called; a call leaves 0 or 1.
    int wheelFromMotion = -1;
    int clockClicks = 0;

    bool IsSelectionStateSet() override { return selectionState; }
    u32 GetSelectionCount() override { return static_cast<u32>(selection.size()); }
    u32 GetSelectedActor(u32 index) override { return selection[index]; }
    bool IsSelected(u32 actor) override
    {
        return std::find(selection.begin(), selection.end(), actor) != selection.end();
    }
    u32 GetPCCount() override { return static_cast<u32>(pcs.size()); }
    u32 GetPC(u32 index) override { return pcs[index]; }
    bool IsSelectablePC(u32 actor) override
    {
        // The count comes first so that asking about an unknown actor answers false and does not
        // add it to the map, as operator[] would.
        return characters.count(actor) && characters[actor].selectable;
    }
    // Gives the first slot holding the action, or 65535 if none does. Unset slots hold 0, so
    // action 0 finds the first of them. For an unknown actor the lookup adds a default Character.
    u16 GetActionSlot(u32 actor, u16 action) override
    {
        for (u16 slot = 0; slot < 3; ++slot)
        {
            if (characters[actor].slotAction[slot] == action)
                return slot;
        }
        return 65535;
    }
    u16 GetSlotAction(u32 actor, u16 slot) override
    {
        return slot < 3 ? characters[actor].slotAction[slot] : 0;
    }
    bool IsSlotDisabled(u32 actor, u16 slot) override { return slot < 3 && characters[actor].disabled[slot]; }
    bool IsPortraitButtonEnabled(u32 actor, u16 slot) override
    {
        return slot < 3 && characters[actor].portraitEnabled[slot];
    }
    void SelectAction(u32 actor, u16 action) override { characters[actor].selectedAction = action; }
    void RestartSelectionHighlight(u32 actor) override { ++characters[actor].highlights; }
    u32 GetPartyBarActor(u16 index) override { return index < partyBar.size() ? partyBar[index] : 0; }
    const TFKeyConfig* GetKeyConfig() override { return keys.get(); }
    VXGeoPoint2D GetCursorPosition() override { return cursor; }
    void SetWheelFromMotion(bool on) override { wheelFromMotion = on; }
    void ClickClock() override { ++clockClicks; }
};

// Writes each message as "C<code>", "P<code>" or "B<code>(<argument>,<value>)".
class RecordingListener : public TFMessageListener
{
public:
    // A message of none of the three kinds is dropped. A command's value is written only when it
    // is not 0: code 5 with value 3 gives "C5=3", with value 0 just "C5".
    void ProcessMessage(TFMessage& message) override
    {
        if (auto* c = dynamic_cast<TFCommandMessage*>(&message))
            heard.push_back("C" + std::to_string(c->code) + (c->value ? "=" + std::to_string(c->value) : ""));
        else if (auto* p = dynamic_cast<TFPointerMessage*>(&message))
            heard.push_back("P" + std::to_string(p->code));
        else if (auto* b = dynamic_cast<TFButtonMessage*>(&message))
            heard.push_back("B" + std::to_string(b->code) + "(" + std::to_string(b->argument) + "," +
                            std::to_string(b->value) + ")");
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        // The swap leaves heard empty, so the next call returns only what came after this one.
        out.swap(heard);
        return out;
    }
    std::vector<std::string> heard;
};

// A fresh messenger with the fake game installed and the recorder listening.
class MessengerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops a messenger left by an earlier test, so that the recorder starts on one with no
        // old listeners.
        TFMessenger::DestroyInstance();
        TFGameServices::Install(&game);
        TFMessenger::Instance().AddListener(&listener);
    }
    void TearDown() override
    {
        // The messenger goes first, while the game and the listener it was given still exist.
        TFMessenger::DestroyInstance();
        TFGameServices::Install(nullptr);
    }
    TFMessenger& M() { return TFMessenger::Instance(); }
    void Command(u32 code, u32 value = 0)
    {
        TFCommandMessage m(code, value);
        M().Dispatch(m);
    }
    void Button(u32 code, u32 actor = 0, u32 value = 0)
    {
        TFButtonMessage m(code, actor, value);
        M().Dispatch(m);
    }
    void Pointer(u32 code, float x, float y, u32 value = 0)
    {
        TFPointerMessage m(code, VXGeoPoint2D(x, y), value);
        M().Dispatch(m);
    }
    using Seq = std::vector<std::string>;

    FakeGame game;
    RecordingListener listener;
};
