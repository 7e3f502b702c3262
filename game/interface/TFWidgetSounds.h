#pragma once

#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXWidgetSoundTable.h"

struct VXWidgetEvent;

// The menu sounds of an interactive widget: its event kinds mapped to entries of one menu sound
// group, at most one sound per state of the widget however many frames the state lasts and however
// many events it raises. Held by value by the widget that owns it.
class TFWidgetSounds
{
public:
    explicit TFWidgetSounds(u32 group) : m_table(group) {}

    // One entry per kind; a kind added again takes the new entry.
    void Add(i32 kind, u32 entry) { m_table.entries.insert_or_assign(kind, entry); }
    // Called by the owner after each mouse or keyboard step with the events it is about to return
    // and its state after the step. A new state (or force) re-arms the table; then the first event
    // of the chain whose kind has an entry plays menu sound group << 16 | entry, once for the
    // state. Returns that key, or -1 when nothing played.
    i32 Play(const VXWidgetEvent* events, u32 state, bool force) { return Play(m_table, events, state, force); }
    // The same for a table a widget of the library holds.
    static i32 Play(VXWidgetSoundTable& table, const VXWidgetEvent* events, u32 state, bool force);

    u32 GetGroup() const { return m_table.group; }

private:
    VXWidgetSoundTable m_table;
};
