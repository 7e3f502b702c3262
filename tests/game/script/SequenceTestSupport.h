#pragma once

// Owners for the sequence tests: an element that takes or declines what it is offered and
// records what the sequences ask of it, and a manager that is the instance for one test.

#include "game/characters/TFOrder.h"
#include "game/elements/TFElement.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceManager.h"

#include <gtest/gtest.h>

#include <vector>

class RecordingOwner : public TFElement
{
public:
    explicit RecordingOwner(u32 kindWord = 3) : TFElement(kindWord) {}

    // Takes an element by running it (with one order), or declines without a word.
    bool StartSequenceElement(TFSequenceElement* element) override
    {
        offered.push_back(element);
        if (!accept)
            return false;
        auto* order = new TFOrder();
        order->code = 6;
        element->AddOrder(order);
        element->SetState(ElementStateRunning, 0);
        return true;
    }
    void OnElementEnded(TFSequenceElement* element) override { ended.push_back(element); }
    void ProcessSendMessage(TFSequenceElement* element) override
    {
        messages.push_back(element);
        element->SetState(ElementStateDone, kCascadeNextLevel);
    }

    bool accept = true;
    std::vector<TFSequenceElement*> offered;
    std::vector<TFSequenceElement*> ended;
    std::vector<TFSequenceElement*> messages;
};

// A running manager instance for one test, with its counters put back afterwards.
class SequenceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedElementId = TFSequenceElement::NextId();
        savedSequenceId = TFSequence::NextId();
        savedOrderSerial = TFOrder::SerialCounter();
    }
    void TearDown() override
    {
        manager.DeleteAll();
        TFSequenceElement::NextId() = savedElementId;
        TFSequence::NextId() = savedSequenceId;
        TFOrder::SerialCounter() = savedOrderSerial;
    }

    // A sequence of base elements at the given levels for the owner (not launched).
    TFSequence* Build(std::initializer_list<u16> levels, TFElement* owner, u32 code = 30)
    {
        auto* sequence = new TFSequence();
        for (u16 level : levels)
            (new TFSequenceElement(level, code, owner))->AddToSequence(sequence);
        return sequence;
    }

    std::vector<u32> States(const TFSequence* sequence) const
    {
        std::vector<u32> states;
        for (const TFSequenceElement* element : sequence->elements)
            states.push_back(element->state);
        return states;
    }

    TFSequenceManager manager;
    u32 savedElementId = 0, savedSequenceId = 0, savedOrderSerial = 0;
};
