#pragma once

// The options menus' demo content: the graphics and sound pages, the key list's scroll bar, the
// volume bars' cells, and the texts those pages and the key names show.

#include "tools/DemoMenuArt.h"
#include "tools/ResourceFileWriter.h"

#include <map>
#include <string>

namespace demo_options
{

using demo::Canvas;
using demo::Colour;
using demo::Rgb;
using demo_menus::PictureStore;

inline std::map<u32, const char16_t*> Texts()
{
    std::map<u32, const char16_t*> texts = {
        {28, u"Graphics Options"},
        {42, u"Screen size"},
        {46, u"Switches"},
        {47, u"Guard cones drawn plain"},
        {48, u"Highlight what the pointer touches"},
        {49, u"Show notes over the map"},
        {50, u"Smooth light"},
    };
    // The key names, in the order of their ids.
    static const char16_t* const kKeyNames[] = {
        u"Up",        u"Down",      u"Left",      u"Right",     u"Left Shift", u"Right Shift", u"Caps Lock",
        u"Left Ctrl", u"Right Ctrl", u"Space",    u"Backspace", u"Esc",        u"F1",          u"F2",
        u"F3",        u"F4",        u"F5",        u"F6",        u"F7",        u"F8",         u"F9",
        u"F10",       u"F11",       u"F12",       u"Enter",     u"Num Lock",  u"Pad /",      u"Pad *",
        u"Pad -",     u"Pad +",     u"Pad Enter", u"Pad 7",     u"Pad 8",     u"Pad 9",      u"Pad 4",
        u"Pad 5",     u"Pad 6",     u"Pad 1",     u"Pad 2",     u"Pad 3",     u"Pad 0",      u"Pad .",
        u"Insert",    u"Delete",    u"Left Alt",  u"Right Alt", u"Tab",       u"Page Up",    u"Page Down",
        u"Home",      u"End",       u"Print",     u"Scroll Lock", u"Pause",
    };
    for (u32 i = 0; i < std::size(kKeyNames); ++i)
        texts[179 + i] = kKeyNames[i];
    return texts;
}

// A piece of the scroll bar: a flat bar with a lighter left edge.
inline std::unique_ptr<VXPicture16> BarPiece(int width, int height, const Colour& colour, const Colour& edge)
{
    Canvas c(width, height);
    c.FillRect(0, 0, float(width), float(height), colour);
    c.FillRect(0, 0, 2, float(height), edge);
    return c.ToPicture(VXPICTURE_ZLIB);
}

// A cell of a volume bar: off, on, each idle, under the pointer and pressed.
inline std::unique_ptr<VXPicture16> Cell(bool on, int look)
{
    Canvas c(22, 18);
    c.FillRect(0, 0, 22, 18, Rgb(40, 30, 24));
    const float light = look == 0 ? 0.4f : look == 1 ? 0.8f : look == 2 ? 1.0f : 0.7f;
    const Colour lit = on ? Rgb(int(220 * light), int(170 * light), 60) : Rgb(int(90 * light), int(80 * light), 70);
    c.FillRect(3, 3, 16, 12, lit);
    return c.ToPicture(VXPICTURE_ZLIB);
}

inline void AddPictures(ResourceFileWriter& w, PictureStore& store)
{
    using demo_menus::Page;
    w.AddPicture(186, 0, store.Keep(Page(640, 480)));
    w.AddPicture(189, 0, store.Keep(Page(640, 480)));
    const Colour track = Rgb(70, 52, 36), trackEdge = Rgb(120, 96, 64);
    const Colour thumb = Rgb(200, 160, 80), thumbEdge = Rgb(250, 220, 150);
    w.AddPictureList(201, 0,
                     {store.Keep(BarPiece(14, 6, trackEdge, trackEdge)), store.Keep(BarPiece(14, 8, track, trackEdge)),
                      store.Keep(BarPiece(14, 6, trackEdge, trackEdge)), store.Keep(BarPiece(10, 4, thumbEdge, thumbEdge)),
                      store.Keep(BarPiece(10, 4, thumb, thumbEdge)), store.Keep(BarPiece(10, 4, thumbEdge, thumbEdge))});
    // Disabled, then idle, pointer over and pressed while off, and the same three while on.
    w.AddPictureList(210, 0,
                     {store.Keep(Cell(false, 0)), store.Keep(Cell(false, 1)), store.Keep(Cell(false, 2)),
                      store.Keep(Cell(false, 3)), store.Keep(Cell(true, 1)), store.Keep(Cell(true, 2)),
                      store.Keep(Cell(true, 3))});
}

} // namespace demo_options
