/*
 * Turns the words of an input line into keyboard and mouse events, and feeds such events to the
 * threaded input. Parse checks the words and appends the events; Push later queues one event and
 * carries a pointer motion over to the cursor. Both rely on the same packing of movements, a
 * signed 16-bit value in the low half of the data word.
 */
#include "tools/run/InputEvents.h"

#include "VXLibNG/VXThreadedInput.h"
#include "tools/ToolArguments.h"

using tool_arguments::ParseNumber;

namespace
{

VXInputEvent Event(u32 kind, u32 offset, u32 data)
{
    VXInputEvent event;
    event.kind = kind;
    event.offset = offset;
    event.data = data;
    return event;
}

// Mouse movements travel as signed 16-bit values in the low half of the data word.
u32 Movement(long value)
{
    // Going through u16 keeps the upper half zero: -3 becomes 0x0000FFFD, which Push reads back as
    // -3.
    return static_cast<u32>(static_cast<u16>(static_cast<i16>(value)));
}

} // namespace

bool InputEvents::Parse(const std::vector<std::string>& w, const std::function<void(const std::string&)>& bad,
                        std::vector<VXInputEvent>& events)
{
    if (w.empty())
        return false;
    const std::string& kind = w[0];
    auto downUp = [&](const std::string& word)
    {
        if (word != "down" && word != "up")
            bad("expected down or up");
        // A press sets bit 0x80 and a release is 0, for keys and buttons alike.
        return word == "down" ? 0x80u : 0u;
    };
    long a = 0, b = 0;
    if (kind == "key")
    {
        // There is no return after a complaint here or below: 'bad' has to end the run, or the
        // event would be built from unchecked words.
        if (w.size() != 3 || !ParseNumber(w[1], 1, 255, a))
            bad("key takes a key code 1-255 and down or up");
        events.push_back(Event(VXINPUT_EVENT_KEYBOARD, static_cast<u32>(a), downUp(w[2])));
    }
    else if (kind == "move")
    {
        if (w.size() != 3 || !ParseNumber(w[1], -32768, 32767, a) || !ParseNumber(w[2], -32768, 32767, b))
            bad("move takes two movements");
        // One line gives two events, x before y, even when a movement is 0.
        events.push_back(Event(VXINPUT_EVENT_MOUSE, VXMOUSE_X, Movement(a)));
        events.push_back(Event(VXINPUT_EVENT_MOUSE, VXMOUSE_Y, Movement(b)));
    }
    else if (kind == "button")
    {
        if (w.size() != 3 || !ParseNumber(w[1], 0, 2, a))
            bad("button takes 0, 1 or 2 and down or up");
        events.push_back(Event(VXINPUT_EVENT_MOUSE, VXMOUSE_LEFT + static_cast<u32>(a), downUp(w[2])));
    }
    else if (kind == "wheel")
    {
        if (w.size() != 2 || !ParseNumber(w[1], -32768, 32767, a))
            bad("wheel takes one movement");
        events.push_back(Event(VXINPUT_EVENT_MOUSE, VXMOUSE_WHEEL, Movement(a)));
    }
    else
        return false;
    return true;
}

void InputEvents::Push(const VXInputEvent& event)
{
    VXThreadedInput::PushEvent(event);
    // The event is already queued by now; only the cursor update is skipped for keys, buttons, the
    // wheel and tracking mode.
    if (event.kind != VXINPUT_EVENT_MOUSE || (event.offset != VXMOUSE_X && event.offset != VXMOUSE_Y) ||
        VXThreadedInput::IsTrackingMode())
        return;
    // The cast to i16 brings the sign back, so 0xFFFD moves the cursor by -3 and not by 65533.
    const float moved = static_cast<float>(static_cast<i16>(static_cast<u16>(event.data & 0xFFFF)));
    VXGeoPoint2D position = VXThreadedInput::GetCursorPosition();
    (event.offset == VXMOUSE_X ? position.x : position.y) += moved;
    // The hotspot is passed back unchanged, and the clamp comes last because the added movement
    // may have left the cursor's area.
    VXThreadedInput::SetCursorPosition(position, VXThreadedInput::GetCursorHotspot());
    VXThreadedInput::ClampCursor();
}
