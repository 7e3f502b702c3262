/*
 * Holds the briefings given to the player, shows them as a column of widgets in a menu window and
 * transfers them to or from a savegame. Add and Deactivate change the two lists only; widgets
 * already on display keep their look until Clear and a new Display. Display runs one cursor box
 * down through the first list, a separator and the second list. The window gets raw pointers to
 * widgets that this object owns, so Clear must run while the window still exists, and before the
 * next Display, which would otherwise add to the old widgets.
 */
#include "game/interface/TFShortBriefings.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFSaveFields.h"
#include "game/engine/TFEngine.h"
#include "game/interface/VXWidgetFramePicture.h"
#include "game/menus/TFMenuWindow.h"
#include "game/menus/TFWidgetMenuText.h"
#include "game/script/TFLevelRecord.h"

#include <algorithm>

namespace
{

// Four bytes of id and one of flag; sizeof(Record) would also count padding.
constexpr u32 kBriefingRecordBytes = 5;
constexpr u32 kBriefingAlignment = 4;

const TFLevelRecord* BriefingsRecord()
{
    TFEngine* engine = TFEngine::GetInstance();
    return engine ? engine->GetMissionResources(0) : nullptr;
}

bool BriefingsFailed(VXFile& archive)
{
    return TFSaveFields(archive).Failed("TFShortBriefings signature");
}

} // namespace

TFShortBriefings::TFShortBriefings(bool fill)
{
    if (!fill)
        return;
    // Without an engine or a mission record the lists simply start empty.
    if (const TFLevelRecord* record = BriefingsRecord())
        for (u32 id = 0; id < record->briefingCount; ++id)
            Add(id, true);
}

TFShortBriefings::~TFShortBriefings() = default;

void TFShortBriefings::Add(u32 id, bool first)
{
    auto has = [id](const std::vector<Record>& list)
    { return std::any_of(list.begin(), list.end(), [id](const Record& r) { return r.id == id; }); };
    if (has(m_first) || has(m_second))
        return;
    (first ? m_first : m_second).push_back(Record{id, 0});
}

void TFShortBriefings::Deactivate(u32 id)
{
    // Add keeps an id to one place in the two lists, so the search ends at the first match. An
    // unknown id changes nothing.
    for (std::vector<Record>* list : {&m_first, &m_second})
        for (Record& record : *list)
            if (record.id == id)
            {
                record.inactive = 1;
                return;
            }
}

std::u16string TFShortBriefings::GetBriefingText(u32 id)
{
    std::u16string text;
    const TFLevelRecord* record = BriefingsRecord();
    VXResourceManager* resources = VXResourceManager::GetInstance();
    // A failed lookup gives a visible placeholder text, so the caller needs no error path.
    if (!record || !resources || !resources->GetText(record->briefingText, id, text))
        return u"Invalid short briefing ID...";
    return text;
}

void TFShortBriefings::Display(TFMenuWindow* window, const VXGeoBoundingBox2D& box)
{
    if (!window)
        return;
    VXGeoBoundingBox2D cursor = box;
    // DisplayList takes its fonts and adds its widgets through m_window, so this has to be set
    // first.
    m_window = window;
    DisplayList(m_first, cursor);
    // The separator only appears between two lists that both have entries.
    if (Count(true) > 0 && Count(false) > 0)
    {
        // The box gives just the corner; the size is read back from the widget's area after
        // Create.
        m_separator.Create(u"", VXGeoBoundingBox2D(cursor.min, cursor.min), 0, kSeparatorPicture);
        window->AddWidget(&m_separator);
        const VXGeoBoundingBox2D& area = m_separator.GetArea();
        const float width = area.max.x - area.min.x;
        const float height = area.max.y - area.min.y;
        // Centred in the column: a separator 100 wide in a column of 300 starts 100 from the left.
        // It lies 10 below the first list, and the 20 added to the cursor leaves another 10
        // beneath it.
        m_separator.Move(VXGeoPoint2D(area.min.x + (cursor.max.x - cursor.min.x - width) * 0.5f, area.min.y + 10.0f));
        cursor.min.y += height + 20.0f;
    }
    DisplayList(m_second, cursor);
}

// Moves the caller's cursor down past each entry, which is how the second list continues below the
// first.
void TFShortBriefings::DisplayList(const std::vector<Record>& list, VXGeoBoundingBox2D& cursor)
{
    VXFont* active = m_window->GetFont("ActiveShortBriefing");
    VXFont* inactive = m_window->GetFont("InactiveShortBriefing");
    for (const Record& record : list)
    {
        auto text = std::make_unique<TFWidgetMenuText>();
        VXGeoBoundingBox2D textBox = cursor;
        textBox.min.x += kIndent;
        text->Create(GetBriefingText(record.id), textBox, 0, VXUIRenderer::kNoResource);
        VXFont* font = record.inactive ? inactive : active;
        text->GetRenderer().SetFonts(font, font, font, font);
        text->GetRenderer().SetAlignment(kBriefingAlignment);
        // The height depends on the font and the width, so it is measured after both are set, and
        // the box is then cut to it. A text 40 high puts the next entry 43 lower.
        const float height = static_cast<float>(text->GetRenderer().GetTextHeight());
        textBox.max.y = textBox.min.y + height;
        text->SetArea(textBox);
        m_window->AddWidget(text.get());
        // Moving the pointer does not move the widget, so the address the window was given stays
        // valid.
        m_widgets.push_back(std::move(text));
        if (record.inactive)
        {
            auto bullet = std::make_unique<VXWidgetFramePicture>();
            // The bullet sits at the cursor's own corner, in the indent left free beside the text.
            bullet->Create(u"", VXGeoBoundingBox2D(cursor.min, cursor.min), 0, kBulletPicture);
            bullet->SetFrame(0);
            m_window->AddWidget(bullet.get());
            m_widgets.push_back(std::move(bullet));
        }
        cursor.min.y += height + kSpacing;
    }
}

void TFShortBriefings::Clear()
{
    if (!m_window)
        return;
    // The widgets leave the window before they are destroyed, so it is not left with dangling
    // pointers.
    for (std::unique_ptr<VXWidget>& widget : m_widgets)
        m_window->RemoveWidget(widget.get());
    m_widgets.clear();
    m_window->RemoveWidget(&m_separator);
    m_window = nullptr;
}

bool TFShortBriefings::SerializeList(VXFile& archive, std::vector<Record>& list)
{
    // A briefing's id is the level's text number, any value; its flag is the script's byte.
    TFSaveFields f(archive);
    u32 count = static_cast<u32>(list.size());
    // Cleared before the count is read: a failed load leaves only the records read up to then, not
    // old ones.
    if (archive.IsReading())
        list.clear();
    if (!f.Count("TFShortBriefings count", count, kBriefingRecordBytes))
        return false;
    if (!archive.IsReading())
    {
        for (Record& record : list)
            if (!f.Plain("TFShortBriefings id", record.id) ||
                !f.Plain("TFShortBriefings inactive", record.inactive))
                return false;
        return true;
    }
    for (u32 i = 0; i < count; ++i)
    {
        Record record;
        if (!f.Plain("TFShortBriefings id", record.id) ||
            !f.Plain("TFShortBriefings inactive", record.inactive))
            return false;
        list.push_back(record);
    }
    return true;
}

bool TFShortBriefings::Serialize(VXFile* archive)
{
    if (!archive)
        return false;
    // A damaged savegame must not end the program in the signature check.
    if (archive->IsReading() && !PeekClassSignature(*archive, "TFShortBriefings", 8))
        return TFSaveFields::Refuse("TFShortBriefings signature", "no short briefings record");
    if (!SerializeClassSignature(*archive, "TFShortBriefings"))
        return BriefingsFailed(*archive);
    // A broken first list still lets the second one be transferred.
    const bool first = SerializeList(*archive, m_first);
    const bool second = SerializeList(*archive, m_second);
    return first && second;
}
