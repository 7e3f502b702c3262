/*
 * Builds and runs the modal sound menu on a private copy of the settings. The constructor takes
 * the copy from the current profile, Initialize creates the widgets and ends with ShowConfig,
 * which shows the copy on them, and OnEvent then changes the copy click by click. The level cells
 * switch themselves before their click arrives, so OnEvent reads the new level from them. OK
 * stores the copy in the profile and Cancel closes without storing it.
 */
#include "game/menus/TFMenuSound.h"

#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/menus/TFMenuLayout.h"
#include "game/sound/TFSound.h"
#include "platform/KeyCodes.h"

namespace
{

constexpr u32 kSndTitleText = 29;
constexpr u32 kSndOkText = 15;
constexpr u32 kSndCancelText = 16;
constexpr u32 kSnd3DText = 51;
constexpr u32 kSndEnvironmentalText = 52;
constexpr u32 kSndHardwareText = 53;
constexpr u32 kSndFirstQualityText = 54;
constexpr u32 kSndFirstLevelText = 56;
constexpr u32 kSndButtonPicture = 190;
constexpr u32 kSndChoicePicture = 191;
constexpr u16 kSndKeypadEnter = 0x9C;

void SndShow(TFWidgetButton& button, bool on)
{
    if (button.IsChecked() != on)
        button.SetChecked(on);
}

} // namespace

TFMenuSound::TFMenuSound(TFMenuLayout* layout) : TFMenuScreen(nullptr, layout, false, false)
{
    // Without a current profile the copy keeps what TFSoundConfig starts with.
    if (const TFPlayerProfile* profile = TFPlayerProfileManager::Instance().GetCurrentProfile())
        m_config = profile->sound;
}

TFMenuSound::~TFMenuSound()
{
    // This runs while the member widgets still exist: they are destroyed right after this body,
    // before the base panel's own destructor.
    RemoveWidget(nullptr);
}

bool TFMenuSound::Run(VXWidgetManager* caller)
{
    // The layout is declared before the menu so that it is destroyed after it: the menu's
    // destructor still calls the layout.
    TFMenuLayout layout(0, kBackgroundPicture, 0, caller);
    TFMenuSound menu(&layout);
    BuildAndOpen(menu);
    // Cancel does not reset the flag, so true does not mean that the profile was changed.
    return menu.IsChanged();
}

TFWidgetLevelCell* TFMenuSound::GetCell(u32 bar, u32 cell)
{
    // Only the bar index is checked here; the cell index is left to the bar. The cast holds
    // because Initialize fills the bars with nothing but TFWidgetLevelCell.
    return bar < kBars ? static_cast<TFWidgetLevelCell*>(m_bars[bar].GetCell(cell)) : nullptr;
}

u16& TFMenuSound::Level(u32 bar)
{
    // Returning a reference lets ShowConfig read and OnEvent write through one mapping. An index
    // of 4 or more ends at the remark level.
    switch (bar)
    {
    case 0:
        return m_config.effects;
    case 1:
        return m_config.dialogue;
    case 2:
        return m_config.music;
    case 3:
        return m_config.speech;
    default:
        return m_config.remarkLevel;
    }
}

bool TFMenuSound::Initialize()
{
    TFMenuLayout* layout = GetLayout();
    // ArrangeColumn measures from the window's area, so the window is created before the buttons
    // are placed.
    if (!Create(u"", VXGeoBoundingBox2D(0, 0, 640, 480), 0))
        return false;
    VXFont* text = GetFont("Default");
    VXFont* edit = GetFont("EditField");
    VXFont* title = GetFont("MissionTitle");
    m_title.Create(::GetText(kSndTitleText), VXGeoBoundingBox2D(0, 0, 460, 480), 0, 0);
    m_title.GetRenderer().SetFonts(title, title, title, title);
    AddWidget(&m_title);

    m_ok.Create(layout, ::GetText(kSndOkText), kSndButtonPicture);
    m_cancel.Create(layout, ::GetText(kSndCancelText), kSndButtonPicture);
    AddWidget(&m_ok);
    AddWidget(&m_cancel);
    TFFocusManager& focus = GetFocusManager();
    focus.AddButton(&m_ok, true);
    focus.AddButton(&m_cancel, true);
    focus.MapKey(&m_ok, KeyCode::Return);
    focus.MapKey(&m_ok, kSndKeypadEnter);
    focus.MapKey(&m_cancel, KeyCode::Escape);
    // The buttons' heights are summed to find the top of the column, so both must have been
    // created by now.
    ArrangeColumn({&m_ok, &m_cancel}, 2);

    const TFSound* sound = TFSound::GetInstance();
    // Without a sound object both flags are false: the second choice then shows the hardware text
    // and is disabled.
    const bool environmental = sound && sound->environmentalAudio;
    const bool hardware = sound && sound->hardware3D;
    // Both choices start at the same point; StackBelowFirst later moves the second one below the
    // first.
    m_3d[0].Create(layout, ::GetText(kSnd3DText), VXGeoPoint2D(30, 70), kSndChoicePicture);
    m_3d[1].Create(layout, ::GetText(environmental ? kSndEnvironmentalText : kSndHardwareText), VXGeoPoint2D(30, 70),
                   kSndChoicePicture);
    m_3d[1].SetEnabled(hardware);
    for (u32 i = 0; i < 2; ++i)
    {
        m_quality[i].Create(layout, ::GetText(kSndFirstQualityText + i), VXGeoPoint2D(30, 170), kSndChoicePicture);
        // With two entries, 1 - i is the other one: 0 links to 1 and 1 links to 0, which closes a
        // ring of two.
        m_3d[i].SetNextInGroup(&m_3d[1 - i]);
        m_quality[i].SetNextInGroup(&m_quality[1 - i]);
    }
    for (TFWidgetToggleButton* choice : {&m_3d[0], &m_3d[1], &m_quality[0], &m_quality[1]})
    {
        // A choice the device cannot offer keeps the letters of the others; its picture greys it.
        choice->GetRenderer().SetFonts(edit, edit);
        AddWidget(choice);
    }
    StackBelowFirst({&m_3d[0], &m_3d[1]}, 2);
    StackBelowFirst({&m_quality[0], &m_quality[1]}, 2);

    for (u32 b = 0; b < kBars; ++b)
    {
        // Bar 0 lies at 290 and bar 4 at 450. The labels below use 270 as their base, so each
        // stands 20 above its bar.
        const float y = 290.0f + 40.0f * static_cast<float>(b);
        TFWidgetCellBar& bar = m_bars[b];
        // The box is empty for now, because the bar's size is known only when its cells exist;
        // SetBarArea sets it then.
        bar.VXWidget::Create(u"", VXGeoBoundingBox2D(30, y, 30, y), 0);
        std::vector<std::unique_ptr<VXWidget>> cells;
        float x = 30.0f;
        for (u32 i = 0; i < kCells; ++i)
        {
            auto cell = std::make_unique<TFWidgetLevelCell>();
            // The cell starts with an empty box and its area is read back for the next x, so the
            // cells sit edge to edge. If they were 20 wide they would start at 30, 50, 70 and so
            // on.
            cell->Create(u"", VXGeoBoundingBox2D(x, y, x, y), 0, kCellPicture);
            x = cell->GetArea().max.x;
            cells.push_back(std::move(cell));
        }
        // Links the cells into a ring: cell 3 points to 4, and cell 9 to (9 + 1) % 10 = 0. A click
        // on one cell can then reach and clear the other nine.
        for (u32 i = 0; i < kCells; ++i)
            static_cast<TFWidgetLevelCell*>(cells[i].get())
                ->SetNext(static_cast<TFWidgetLevelCell*>(cells[(i + 1) % kCells].get()));
        // Read before the move on the next line, which leaves the vector without its cells.
        const VXGeoPoint2D corner = cells.back()->GetArea().max;
        bar.SetCells(std::move(cells));
        bar.SetBarArea(VXGeoBoundingBox2D(VXGeoPoint2D(30, y), corner));
        AddWidget(&bar);
    }
    for (u32 b = 0; b < kBars; ++b)
    {
        const float y = 270.0f + 40.0f * static_cast<float>(b);
        m_labels[b].Create(::GetText(kSndFirstLevelText + b), VXGeoBoundingBox2D(30, y, 460, 480), 0, 0);
        m_labels[b].GetRenderer().SetFonts(text, text, text, text);
        AddWidget(&m_labels[b]);
    }
    // Must come after SetCells, since it finds the cells through the bars.
    ShowConfig();
    return true;
}

void TFMenuSound::ShowConfig()
{
    for (u32 i = 0; i < 2; ++i)
    {
        // A stored 0 checks the first choice and 1 the second; another value checks neither.
        SndShow(m_3d[i], m_config.use3D == i);
        SndShow(m_quality[i], m_config.lowQuality == i);
    }
    for (u32 b = 0; b < kBars; ++b)
        for (u32 i = 0; i < kCells; ++i)
            if (TFWidgetLevelCell* cell = GetCell(b, i))
                cell->SetOn(Level(b) == i); // a damaged value above 9 shows no cell
}

void TFMenuSound::OnEvent(const VXWidgetEvent* event)
{
    if (event->kind != VXEVENT_CLICK)
        return;
    const void* sender = event->sender;
    // An event's sender is compared as a bare address, so the member is first cast to VXWidget: a
    // base part may lie at another address than the whole object.
    if (sender == static_cast<VXWidget*>(&m_ok))
    {
        // With no click on a setting, the profile is left untouched.
        if (m_changed)
            if (TFPlayerProfile* profile = TFPlayerProfileManager::Instance().GetCurrentProfile())
                profile->sound = m_config;
        Close();
        return;
    }
    if (sender == static_cast<VXWidget*>(&m_cancel))
    {
        Close();
        return;
    }
    for (u32 i = 0; i < 2; ++i)
    {
        if (sender == static_cast<VXWidget*>(&m_3d[i]))
        {
            m_config.use3D = static_cast<u8>(i);
            // Set by the click itself, even when the choice clicked was already the chosen one.
            m_changed = 1;
            return;
        }
        if (sender == static_cast<VXWidget*>(&m_quality[i]))
        {
            m_config.lowQuality = static_cast<u8>(i);
            m_changed = 1;
            return;
        }
    }
    for (u32 b = 0; b < kBars; ++b)
        if (sender == static_cast<VXWidget*>(&m_bars[b]))
        {
            // 65535 means that no lit cell has been found yet, and the loop runs only while it
            // holds, so the first lit cell gives the level: cell 7 lit stores 7.
            u16 value = 65535;
            for (u32 i = 0; i < kCells && value == 65535; ++i)
                if (GetCell(b, i) && GetCell(b, i)->IsOn())
                    value = static_cast<u16>(i);
            Level(b) = value;
            m_changed = 1;
            return;
        }
}
