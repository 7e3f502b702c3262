#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXTypes.h"
#include "game/interface/VXWidgetPicture.h"

#include <memory>
#include <string>
#include <vector>

class TFMenuWindow;
class VXFile;
class VXWidget;

// The short briefings the player has been given in this mission: two ordered lists of briefing
// ids (texts of the mission's short-briefing resource), each briefing active until a script
// deactivates it. The in-game menu lays them out as a column of texts; the engine saves them.
class TFShortBriefings
{
    template <class> friend struct TFSavedMembersProbe;

public:
    struct Record
    {
        u32 id = 0;
        u8 inactive = 0;
    };

    static constexpr u32 kSeparatorPicture = 283;
    static constexpr u32 kBulletPicture = 142;
    static constexpr float kIndent = 15.0f;
    static constexpr float kSpacing = 3.0f;

    // fill: every briefing of the current mission goes into the first list.
    explicit TFShortBriefings(bool fill);
    ~TFShortBriefings();
    TFShortBriefings(const TFShortBriefings&) = delete;
    TFShortBriefings& operator=(const TFShortBriefings&) = delete;

    // An id already given (in either list) stays where it is.
    void Add(u32 id, bool first);
    void Deactivate(u32 id);
    u32 Count(bool first) const { return static_cast<u32>((first ? m_first : m_second).size()); }
    const std::vector<Record>& GetList(bool first) const { return first ? m_first : m_second; }

    // Lays the briefings out in the window from the box's top-left corner; Clear takes them away.
    void Display(TFMenuWindow* window, const VXGeoBoundingBox2D& box);
    // Without an earlier Display there is nothing to take away.
    void Clear();
    bool IsDisplayed() const { return m_window != nullptr; }
    const std::vector<std::unique_ptr<VXWidget>>& GetWidgets() const { return m_widgets; }
    const VXWidgetPicture& GetSeparator() const { return m_separator; }

    static std::u16string GetBriefingText(u32 id);
    // False when a count or a record could not be transferred (the rest of that list skipped).
    bool Serialize(VXFile* archive);

private:
    void DisplayList(const std::vector<Record>& list, VXGeoBoundingBox2D& cursor);
    bool SerializeList(VXFile& archive, std::vector<Record>& list);

    std::vector<Record> m_first;
    std::vector<Record> m_second;
    std::vector<std::unique_ptr<VXWidget>> m_widgets;
    VXWidgetPicture m_separator;
    TFMenuWindow* m_window = nullptr;
};
