#pragma once

#include "game/world/TFPassageUser.h"

// An element asked about passages through its kind word alone: what answers no passage
// questions of its own (no abilities, no rider, no lift usage).
class TFKindPassageUser : public TFPassageUser
{
public:
    explicit TFKindPassageUser(u32 kindWord) : m_kind(kindWord) {}
    u32 GetKindWord() const override { return m_kind; }

private:
    u32 m_kind;
};
