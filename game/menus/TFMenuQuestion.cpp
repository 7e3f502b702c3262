/*
 * Puts a yes/no question to the player and turns the clicked button into a result. The constructor
 * creates the widgets, Initialize places them and maps the keys, and OnEvent stores the answer and
 * closes the popup. Ask reads that answer once the popup has closed; AskRetryMissingFile wraps Ask
 * for callers that have no layout.
 */
#include "game/menus/TFMenuQuestion.h"

#include "VXLibNG/VXWideFormat.h"
#include "VXLibNG/WinToolbox.h"
#include "game/menus/TFMenuLayout.h"
#include "platform/KeyCodes.h"
#include "platform/MessageBox.h"

namespace
{

constexpr u32 kYesTip = 330;
constexpr u32 kNoTip = 331;
constexpr u32 kMissingFilePicture = 161;
constexpr u16 kMissingFileFill = 0x00FF;
constexpr u16 kKeypadEnter = 0x9C;

} // namespace

TFMenuQuestion::TFMenuQuestion(TFMenuLayout* layout, const std::u16string& question)
    : TFMenuScreen(nullptr, layout, kPicture, true, true), m_font(layout ? layout->GetFont("PopupScroll") : nullptr)
{
    m_text.Create(question, VXGeoBoundingBox2D(25, 50, 375, 120), 0, 0);
    m_text.GetRenderer().SetFonts(m_font, m_font, m_font, m_font);
    m_yes.Create(layout, u"", kYesPicture);
    m_no.Create(layout, u"", kNoPicture);
    m_yes.SetTooltip(::GetText(kYesTip));
    m_yes.SetTooltipOn(true);
    m_no.SetTooltip(::GetText(kNoTip));
    m_no.SetTooltipOn(true);
    // Ten below the question's box, which ends at 120.
    m_yes.Move(VXGeoPoint2D(0, 130));
}

TFMenuQuestion::~TFMenuQuestion()
{
    RemoveWidget(nullptr);
}

bool TFMenuQuestion::Initialize()
{
    Create(u"", VXGeoBoundingBox2D(0, 0, 400, 200), 0);
    ArrangeRow({&m_yes, &m_no}, 18);
    AddWidget(&m_yes);
    AddWidget(&m_no);
    AddWidget(&m_text);
    TFFocusManager& focus = GetFocusManager();
    focus.AddButton(&m_yes, false);
    focus.AddButton(&m_no, false);
    focus.MapKey(&m_yes, KeyCode::Return);
    // Keypad Enter has a key code of its own, so mapping Return alone would not cover it.
    focus.MapKey(&m_yes, kKeypadEnter);
    focus.MapKey(&m_no, KeyCode::Escape);
    return true;
}

void TFMenuQuestion::OnEvent(const VXWidgetEvent* event)
{
    if (event->kind != VXEVENT_CLICK)
        return;
    if (event->sender == static_cast<VXWidget*>(&m_yes))
    {
        // The result is stored before closing, because Ask reads it afterwards.
        m_result = kYes;
        Close();
    }
    else if (event->sender == static_cast<VXWidget*>(&m_no))
    {
        m_result = kNo;
        Close();
    }
}

bool TFMenuQuestion::Ask(TFMenuLayout* layout, const std::u16string& question)
{
    TFMenuQuestion popup(layout, question);
    BuildAndOpen(popup);
    // A result still at 0 counts as no, so only a real yes lets the caller go ahead.
    return popup.GetResult() == kYes;
}

int TFMenuQuestion::AskRetryMissingFile(std::string& name)
{
    if (platform::MessageBox::IsHeadless())
        return 0;
    TFMenuLayout layout(0, kMissingFilePicture, kMissingFileFill, nullptr);
    // The name is a narrow string, hence %S; %s takes wide text in this format.
    const std::u16string question = VXFormatWide(
        u"Unable to find the file '%S' ! Would you like to try to load the file again ?", name.c_str());
    // The name is left unchanged, so a retry looks for the same file.
    return Ask(&layout, question) ? 1 : 0;
}
