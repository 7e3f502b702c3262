/*
 * Shows a text in popup screens, page after page. Each page is a screen of its own: its OK button
 * stores the text that did not fit, and the paging loops open the next screen with that rest until
 * none is left. For a numbered popup the text and picture come from the current level's record.
 * The loops note the tick in g_lastShownTick, from which a later PopupLayout tells whether it
 * needs a fresh backdrop.
 */
#include "game/menus/TFMenuPopupText.h"

#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/WinToolbox.h"
#include "game/menus/TFLevelTexts.h"
#include "game/menus/TFMenuLayout.h"
#include "game/script/TFLevelRecord.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "platform/KeyCodes.h"

namespace
{

constexpr u16 kPopupKeypadEnter = 156;
constexpr u32 kPopupIdParam = 20;
// -1 stands for no popup shown yet, or for a reset.
i32 g_lastShownTick = -1;

// A layout over the game: the first popup text of a tick dims a fresh picture of the game, the
// next ones of that tick are shown over the picture as it stands.
struct PopupLayout
{
    // Asked once, when the layout is made and before any page changes the tick. With the last
    // popup at tick 480, the first one at tick 500 gets true; a second one at tick 500 gets false.
    PopupLayout() : layout(0, 0, TFMenuPopupText::IsFirstInTick(), TFMenuPopupText::IsFirstInTick(),
                           TFLevelTexts::GameWidgetManager())
    {
        layout.SetGameKeys(0);
    }
    TFMenuLayout layout;
};

} // namespace

TFMenuPopupText::TFMenuPopupText(TFMenuLayout* layout, const std::u16string& text, const std::string& style,
                                 u32 alignment)
    : TFMenuScreen(nullptr, layout, kBackground, false, false),
      m_font(layout ? layout->GetFont(style.empty() ? "PopupScroll" : style) : nullptr), m_pageText(text),
      m_alignment(alignment)
{
}

TFMenuPopupText::TFMenuPopupText(TFMenuLayout* layout, const std::u16string& text, u32 id, const std::string& style,
                                 u32 alignment)
    : TFMenuPopupText(layout, text, style, alignment)
{
    // Runs after the delegated constructor and before Initialize, which reserves room for a
    // picture only when this is not 0.
    m_pictureResource = GetPopupPicture(id);
}

TFMenuPopupText::~TFMenuPopupText()
{
    RemoveWidget(nullptr);
}

bool TFMenuPopupText::Initialize()
{
    if (!Create(u"", VXGeoBoundingBox2D(0, 0, 496, 463), 0))
        return false;
    m_ok.Create(GetLayout(), u"", kOkPicture);
    m_ok.SetTooltip(::GetText(kOkTip));
    m_ok.SetTooltipOn(true);
    m_text.Create(m_pageText, VXGeoBoundingBox2D(50, 50, 450, 375), 0, 0);
    m_text.GetRenderer().SetFonts(m_font, m_font, m_font, m_font);
    m_text.GetRenderer().SetAlignment(m_alignment);
    AddWidget(&m_ok);
    AddWidget(&m_text);
    TFFocusManager& focus = GetFocusManager();
    focus.AddButton(&m_ok, false);
    focus.MapKey(&m_ok, KeyCode::Return);
    focus.MapKey(&m_ok, kPopupKeypadEnter);
    focus.MapKey(&m_ok, KeyCode::Escape);
    m_ok.Move(VXGeoPoint2D(0, 380));
    ArrangeRow({&m_ok}, 0);
    if (m_pictureResource != 0)
    {
        m_picture.Create(u"", VXGeoBoundingBox2D(50, 50, 50, 50), 0, m_pictureResource);
        AddWidget(&m_picture);
        // The picture was created with an empty box, so its real size is read back here. One of
        // 120 by 90 moves to x 326 and ends at 446, just inside the text's right edge at 450, and
        // the text keeps 140 by 105 free for it.
        const VXGeoBoundingBox2D area = m_picture.GetArea();
        const float width = area.max.x - area.min.x, height = area.max.y - area.min.y;
        m_picture.Move(VXGeoPoint2D(446.0f - width, 50.0f));
        m_text.GetRenderer().SetSpacing(static_cast<i32>(width) + 20, static_cast<i32>(height) + 15);
        focus.AddPassThrough(&m_picture);
    }
    return true;
}

void TFMenuPopupText::OnEvent(const VXWidgetEvent* event)
{
    if (event->kind == VXEVENT_CLICK && event->sender == static_cast<VXWidget*>(&m_ok))
    {
        // Fetched before closing, because the paging loop takes it as the next page; an empty rest
        // ends the loop.
        m_remaining = m_text.GetRenderer().GetOverflowText();
        Close();
    }
}

// Failures come back as readable text, so the popup still opens and shows what went wrong. A text
// that exists but is empty opens no page at all.
std::u16string TFMenuPopupText::GetPopupText(u32 id)
{
    const TFLevelRecord* record = TFLevelTexts::CurrentRecord();
    if (!record)
        return u"No popup texts for the current level !";
    VXResourceManager* resources = VXResourceManager::GetInstance();
    if (!resources || !resources->HasText(record->popupText))
        return u"Unable to find the text...";
    std::u16string text;
    if (!resources->GetText(record->popupText, id, text))
        return u"Invalid popup text ID...";
    return text;
}

// With three pictures in the record, ids 0 to 2 use them and id 3 gets the default one. The result
// is 0 when the default is missing as well, and the page then has no picture.
u32 TFMenuPopupText::GetPopupPicture(u32 id)
{
    const TFLevelRecord* record = TFLevelTexts::CurrentRecord();
    if (record && id < record->popupPictures.size())
        return record->popupPictures[id];
    VXResourceManager* resources = VXResourceManager::GetInstance();
    return resources && resources->HasPicture(kDefaultPicture) ? kDefaultPicture : 0;
}

void TFMenuPopupText::ShowTextPages(TFMenuLayout* layout, const std::u16string& text, const std::string& style,
                                    u32 alignment)
{
    std::u16string page = text;
    while (!page.empty())
    {
        TFMenuPopupText screen(layout, page, style, alignment);
        BuildAndOpen(screen);
        // Copied out before the screen is destroyed at the end of the turn. The loop relies on
        // each page taking some of the text, or the same rest would come back forever.
        page = screen.GetRemainingText();
    }
    // Noted after the last page is closed, and also for an empty text that opened none.
    g_lastShownTick = static_cast<i32>(TFLevelTexts::CurrentTick());
}

void TFMenuPopupText::ShowPopupTextPages(TFMenuLayout* layout, u32 id, const std::string& style, u32 alignment)
{
    std::u16string page = GetPopupText(id);
    while (!page.empty())
    {
        // The id is passed for each page, so the picture is repeated on all pages of a long text.
        TFMenuPopupText screen(layout, page, id, style, alignment);
        BuildAndOpen(screen);
        page = screen.GetRemainingText();
    }
    g_lastShownTick = static_cast<i32>(TFLevelTexts::CurrentTick());
}

void TFMenuPopupText::ShowText(const std::u16string& text, const std::string& style, u32 alignment)
{
    PopupLayout popup;
    ShowTextPages(&popup.layout, text, style, alignment);
}

void TFMenuPopupText::ShowPopupText(u32 id)
{
    PopupLayout popup;
    ShowPopupTextPages(&popup.layout, id, std::string(), kPopupAlignment);
}

void TFMenuPopupText::ShowPopupTexts(const std::vector<u32>& ids)
{
    // One layout serves all the ids, so they share a single backdrop.
    PopupLayout popup;
    for (u32 id : ids)
        ShowPopupTextPages(&popup.layout, id, std::string(), kPopupAlignment);
}

void TFMenuPopupText::ShowAllPopupTexts()
{
    const TFLevelRecord* record = TFLevelTexts::CurrentRecord();
    std::vector<u32> ids;
    // The ids are counted from the pictures, not from the texts. Without a record the list stays
    // empty and no page opens.
    for (u32 id = 0; record && id < record->popupPictures.size(); ++id)
        ids.push_back(id);
    ShowPopupTexts(ids);
}

void TFMenuPopupText::RunSequenceElement(TFSequenceElement* element)
{
    auto* generic = dynamic_cast<TFSequenceElementGeneric*>(element);
    // Returns only when the player has closed the last page, so the element is marked done after
    // the reading, not before. A null element or one of another type shows popup 0.
    ShowPopupText(generic ? generic->GetParam(kPopupIdParam) : 0);
    if (element)
        element->SetState(ElementStateDone, 1);
}

bool TFMenuPopupText::IsFirstInTick()
{
    // The tick is converted just as it was when stored, so equal ticks compare equal even beyond
    // the signed range.
    return static_cast<i32>(TFLevelTexts::CurrentTick()) != g_lastShownTick;
}

// Makes the next popup count as the first of its tick, even if one was already shown in that same
// tick.
void TFMenuPopupText::ResetLastShownTime()
{
    g_lastShownTick = -1;
}

i32 TFMenuPopupText::GetLastShownTime()
{
    return g_lastShownTick;
}
