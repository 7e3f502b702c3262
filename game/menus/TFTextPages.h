#pragma once

#include <functional>
#include <string>

class TFMenuLayout;

// A text shown page by page over a menu layout until the player closes it: the outcome of the
// campaign's pseudo mission on the campaign map, and the text of a game that starts when the
// campaign's story state is 0. The program shows it on the debriefing's text pages; with no
// pages set the text goes to the log and nothing waits for the player.
class TFTextPages
{
public:
    using Pages = std::function<void(TFMenuLayout& layout, const std::u16string& text, bool won)>;

    // Null puts the log back.
    static void Set(Pages pages);
    static void Show(TFMenuLayout& layout, const std::u16string& text, bool won);
};
