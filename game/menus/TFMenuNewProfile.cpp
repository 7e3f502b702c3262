/*
 * Builds the dialog for a new player and turns its widgets into a profile. Initialize lays out the
 * name field, the three level buttons and yes/no; OnEvent only records the answer and closes. The
 * name and level are read from the widgets on demand, so CreateProfile has to be called while the
 * screen and its layout still exist.
 */
#include "game/menus/TFMenuNewProfile.h"

#include "VXLibNG/VXTextLayout.h"
#include "VXLibNG/VXWideFormat.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuPopupText.h"
#include "platform/KeyCodes.h"

namespace
{

constexpr u32 kTitleText = 30;
constexpr u32 kPromptText = 61;
constexpr u32 kDefaultName = 62;
constexpr u32 kLevelCaption = 67;
constexpr u32 kFirstLevelText = 34;
constexpr u32 kYesPicture = 145;
constexpr u32 kNoPicture = 146;
constexpr u16 kKeypadEnter = 0x9C;

void SetFont(TFWidgetMenuText& text, VXFont* font)
{
    text.GetRenderer().SetFonts(font, font, font, font);
}

} // namespace

TFMenuNewProfile::TFMenuNewProfile(TFMenuLayout* layout) : TFMenuScreen(nullptr, layout, kPicture, true, false)
{
}

TFMenuNewProfile::~TFMenuNewProfile()
{
    RemoveWidget(nullptr);
}

bool TFMenuNewProfile::Initialize()
{
    TFMenuLayout* layout = GetLayout();
    Create(u"", VXGeoBoundingBox2D(0, 0, 496, 463), 0);
    VXFont* title = GetFont("MissionTitle");
    VXFont* scroll = GetFont("PopupScroll");
    m_title.Create(::GetText(kTitleText), VXGeoBoundingBox2D(0, 45, 496, 100), 0, 0);
    SetFont(m_title, title);
    m_prompt.Create(::GetText(kPromptText), VXGeoBoundingBox2D(0, 100, 496, 300), 0, 0);
    SetFont(m_prompt, scroll);
    m_caption.Create(::GetText(kLevelCaption), VXGeoBoundingBox2D(0, 200, 496, 300), 0, 0);
    SetFont(m_caption, scroll);
    AddWidget(&m_title);
    AddWidget(&m_prompt);
    AddWidget(&m_caption);

    m_name.Create(VXGeoPoint2D(35, 130), GetFont("EditField"));
    m_name.GetTextModel().SetMaximum(kNameEntries);
    AddWidget(&m_name);

    for (u32 i = 0; i < 3; ++i)
    {
        m_levels[i].Create(layout, u"", VXGeoPoint2D(0, 250), kLevelPicture);
        // Links the buttons into a ring, 0 to 1 to 2 and back to 0, so that each one can reach the
        // other two.
        m_levels[i].SetNextInGroup(&m_levels[(i + 1) % 3]);
        AddWidget(&m_levels[i]);
        GetFocusManager().AddButton(&m_levels[i], true);
    }
    // The row is arranged before the captions are made, because each caption is then placed from
    // its button's final position.
    ArrangeRow({&m_levels[0], &m_levels[1], &m_levels[2]}, 25);
    m_levels[1].SetChecked(true);
    for (u32 i = 0; i < 3; ++i)
    {
        // The captions are consecutive texts: levels 0, 1 and 2 use 34, 35 and 36, so the order of
        // the texts must match the values GetDifficulty returns.
        m_levelTexts[i].Create(::GetText(kFirstLevelText + i), VXGeoBoundingBox2D(0, 0, 100, 50), 0, 0);
        SetFont(m_levelTexts[i], scroll);
        m_levelTexts[i].GetRenderer().SetAlignment(2);
        AddWidget(&m_levelTexts[i]);
        StackBelowFirst({&m_levels[i], &m_levelTexts[i]}, 5);
    }

    m_no.Create(layout, u"", kNoPicture);
    m_yes.Create(layout, u"", kYesPicture);
    m_yes.Move(VXGeoPoint2D(0, 370));
    AddWidget(&m_yes);
    AddWidget(&m_no);
    ArrangeRow({&m_yes, &m_no}, 20);

    TFFocusManager& focus = GetFocusManager();
    focus.AddFocusable(&m_name);
    focus.AddButton(&m_yes, false);
    focus.AddButton(&m_no, false);
    focus.MapKey(&m_yes, KeyCode::Return);
    focus.MapKey(&m_yes, kKeypadEnter);
    focus.MapKey(&m_no, KeyCode::Escape);
    // The player can type at once.
    m_name.StartEditing(&layout->GetWidgetManager());
    return true;
}

std::u16string TFMenuNewProfile::GetName() const
{
    // The cast is needed because the text model is fetched through a non-const call; the text is
    // only read here. A name of nothing but blanks trims to empty and falls through to the
    // default.
    const std::u16string name = TrimWideString(const_cast<VXWidgetInputField&>(m_name).GetTextModel().GetText());
    return name.empty() ? ::GetText(kDefaultName) : name;
}

u32 TFMenuNewProfile::GetDifficulty() const
{
    for (u32 i = 0; i < 3; ++i)
        if (m_levels[i].IsChecked())
            return i;
    return 0;
}

void TFMenuNewProfile::OnEvent(const VXWidgetEvent* event)
{
    if (event->kind != VXEVENT_CLICK)
        return;
    if (event->sender == static_cast<VXWidget*>(&m_yes))
    {
        // Set before closing, since the caller looks at it afterwards. It starts at 0, so a screen
        // that ends without yes counts as refused.
        m_accepted = 1;
        Close();
    }
    else if (event->sender == static_cast<VXWidget*>(&m_no))
    {
        m_accepted = 0;
        Close();
    }
}

// Does not look at m_accepted itself: the caller checks IsAccepted first. Null means that the
// refusal has already been shown, so the caller need not report it again. The empty style passed
// below makes the popup use its "PopupScroll" font.
TFPlayerProfile* TFMenuNewProfile::CreateProfile()
{
    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    TFPlayerProfile* profile = profiles.CreateProfile(GetName(), GetDifficulty());
    if (!profile)
    {
        // Flush left as the game's other refusals: the text names a folder.
        TFMenuPopupText::ShowTextPages(GetLayout(), VXWiden(profiles.GetCreateRefusal()), std::string(), VXTEXT_LEFT);
        GetLayout()->RedrawAll();
    }
    return profile;
}
