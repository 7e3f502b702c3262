/*
 * Runs the options screen and carries out what its settings menus changed. Run opens a fresh
 * layout and menu in a loop; a click reaches OnEvent, which starts the matching settings menu on
 * top. Graphics and sound changes set m_changed, which Run collects over all openings to decide
 * whether to save. A new resolution also sets the static s_reopen and closes the menu, which tells
 * Run to build everything once more.
 */
#include "game/menus/TFMenuOptions.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXSoundSeam.h"
#include "VXLibNG/VXSystemInfo.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/VXWideFormat.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/engine/TFEngine.h"
#include "game/menus/TFMenuGraphics.h"
#include "game/menus/TFMenuKeys.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuSound.h"
#include "game/sound/TFSound.h"
#include "platform/KeyCodes.h"
#include "platform/MessagePump.h"

namespace
{

constexpr u32 kOptionsTitleText = 27;
constexpr u32 kOptionsBackText = 17;
constexpr u32 kOptionsGraphicsText = 18;
constexpr u32 kOptionsSoundText = 19;
constexpr u32 kOptionsKeysText = 20;
constexpr u32 kProcessorLabel = 38;
constexpr u32 kMemoryLabel = 39;
constexpr u32 kMemoryUnit = 40;
constexpr u32 kClockUnit = 41;
constexpr u32 kOptionsButtonPicture = 190;

// Without a current profile this gives 0 by 0 both before and after the graphics menu, so
// OnGraphics sees no change of resolution.
VXGeoVector2D ProfileResolution()
{
    const TFPlayerProfile* profile = TFPlayerProfileManager::Instance().GetCurrentProfile();
    return profile ? profile->graphic.resolution : VXGeoVector2D(0, 0);
}

} // namespace

u8 TFMenuOptions::s_reopen = 0;
u32 TFMenuOptions::s_buildCount = 0;

TFMenuOptions::TFMenuOptions(TFMenuLayout* layout) : TFMenuScreen(nullptr, layout, false, false)
{
}

TFMenuOptions::~TFMenuOptions()
{
    RemoveWidget(nullptr);
}

bool TFMenuOptions::Run(VXWidgetManager* caller)
{
    bool result = false;
    for (;;)
    {
        // Both objects are made anew each turn, because the old ones were laid out for the old
        // resolution. The menu is declared after the layout it points to and is therefore
        // destroyed first.
        TFMenuLayout layout(0, kBackgroundPicture, 0, caller);
        TFMenuOptions menu(&layout);
        BuildAndOpen(menu);
        // Keeps a change from an earlier turn: if the first opening changed the resolution and the
        // second changed nothing, the result is still true.
        result = result || menu.IsChanged();
        if (!s_reopen)
            break;
        // The flag is static and would outlive this call; left set, it would reopen the menu each
        // time the player goes back.
        s_reopen = 0;
    }
    // The settings menus change the profile in memory only: a window closed before quitting
    // would lose them.
    if (result)
        TFPlayerProfileManager::Instance().Save();
    return result;
}

// Kept apart from GetSystemInfoText so that the text can be made for given values. The casts give
// the format exactly the int and unsigned that %i and %u read, and the c_str pointers of the
// temporary strings are valid only until that statement ends.
std::u16string TFMenuOptions::FormatSystemInfo(const VXSystemInfo& info, u32 memoryMB)
{
    // The memory in full: a 16-bit value shows 0 MB on a machine of 64 GiB.
    std::u16string text = VXFormatWide(u"%s : %S, %i %s\n%s : %u %s", ::GetText(kProcessorLabel).c_str(),
                                       info.GetVendor().c_str(), static_cast<int>(info.GetSpeed()),
                                       ::GetText(kClockUnit).c_str(), ::GetText(kMemoryLabel).c_str(),
                                       static_cast<unsigned>(memoryMB), ::GetText(kMemoryUnit).c_str());
    if (text.size() > kInfoCharacters)
        text.resize(kInfoCharacters);
    return text;
}

std::u16string TFMenuOptions::GetSystemInfoText()
{
    const VXSystemInfo info;
    return FormatSystemInfo(info, GetTotalPhysicalMemoryMB());
}

bool TFMenuOptions::Initialize()
{
    // Counted before Create can fail, so a failed build counts too.
    ++s_buildCount;
    TFMenuLayout* layout = GetLayout();
    if (!Create(u"", VXGeoBoundingBox2D(0, 0, 640, 480), 0))
        return false;
    VXFont* title = GetFont("MissionTitle");
    VXFont* text = GetFont("Default");
    // The order of this table is the order of the column, with back at the end.
    const std::pair<TFWidgetMenuButton*, u32> buttons[] = {{&m_graphics, kOptionsGraphicsText},
                                                           {&m_sound, kOptionsSoundText},
                                                           {&m_keys, kOptionsKeysText},
                                                           {&m_back, kOptionsBackText}};
    std::vector<VXWidget*> column;
    for (const auto& [button, caption] : buttons)
    {
        button->Create(layout, ::GetText(caption), kOptionsButtonPicture);
        AddWidget(button);
        GetFocusManager().AddButton(button, true);
        column.push_back(button);
    }
    GetFocusManager().MapKey(&m_back, KeyCode::Escape);
    ArrangeColumn(column, 2);
    m_title.Create(::GetText(kOptionsTitleText), VXGeoBoundingBox2D(0, 0, 500, 480), 0, 0);
    m_title.GetRenderer().SetFonts(title, title, title, title);
    AddWidget(&m_title);
    m_info.Create(GetSystemInfoText(), VXGeoBoundingBox2D(0, 100, 500, 480), 0, 0);
    m_info.GetRenderer().SetFonts(text, text, text, text);
    AddWidget(&m_info);
    return true;
}

// Static, so it works without an open menu. The display and the engine are each skipped when they
// do not exist; the cursor area and the pointer are set in any case.
void TFMenuOptions::ApplyResolution(u16 width, u16 height)
{
    if (VXDrawManager* drawManager = VXDrawManager::GetInstance())
        drawManager->SetResolution(width, height, 16);
    VXThreadedInput::SetCursorArea(VXGeoBoundingBox2D(0, 0, width, height));
    // The drawn pointer keeps its place in the frame, which the window now shows at another scale:
    // the system pointer goes under it, or the two part until a corner stops both.
    const VXGeoPoint2D pointer = VXThreadedInput::GetCursorPosition();
    platform::MessagePump::WarpPointer(static_cast<int>(pointer.x), static_cast<int>(pointer.y));
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->ApplyResolution();
}

// The resolution is taken before and after the settings menu, because that menu only reports that
// something was changed. Going from 800 by 600 to 1024 by 768 applies the new size and has Run
// rebuild the screen; a change of other graphics settings leaves this menu open.
void TFMenuOptions::OnGraphics()
{
    const VXGeoVector2D before = ProfileResolution();
    if (TFMenuGraphics::Run(&GetLayout()->GetWidgetManager()))
    {
        const VXGeoVector2D after = ProfileResolution();
        if (after.x != before.x || after.y != before.y)
        {
            ApplyResolution(static_cast<u16>(after.x), static_cast<u16>(after.y));
            s_reopen = 1;
            Close();
        }
        // Close does not leave this method, so the change is still recorded for Run after a new
        // resolution.
        m_changed = 1;
    }
    GetLayout()->RedrawAll();
}

void TFMenuOptions::OnSound()
{
    // When the settings menu reports no change, neither the device nor the music is touched and
    // the music plays on.
    if (TFMenuSound::Run(&GetLayout()->GetWidgetManager()))
    {
        m_changed = 1;
        // The device takes the profile's settings again before the music restarts with them.
        if (TFSound* sound = TFSound::GetInstance())
        {
            i32 musicTime = -1;
            std::string error;
            sound->ApplyConfig(sound->driver, false, musicTime, error);
        }
        VXSoundSeam::Get().PlayMenuMusic();
    }
    GetLayout()->RedrawAll();
}

void TFMenuOptions::OnEvent(const VXWidgetEvent* event)
{
    if (event->kind != VXEVENT_CLICK)
        return;
    // As a plain address the sender matches only the VXWidget part of a button, which need not lie
    // at the button's own address; hence the casts in the comparisons below.
    const void* sender = event->sender;
    if (sender == static_cast<VXWidget*>(&m_back))
        Close();
    else if (sender == static_cast<VXWidget*>(&m_graphics))
        OnGraphics();
    else if (sender == static_cast<VXWidget*>(&m_keys))
    {
        TFMenuKeys::Run(&GetLayout()->GetWidgetManager());
        GetLayout()->RedrawAll();
    }
    else if (sender == static_cast<VXWidget*>(&m_sound))
        OnSound();
}
