/*
 * Runs the modal menu with two movie buttons and a back button. ShowVideoMenu makes the layout and
 * the menu and hands them to BuildAndOpen; clicks then reach OnEvent, which closes the menu or
 * calls PlayVideo. PlayVideo prepares sound, cursor and resolution, waits for the movie and puts
 * them back. The function that plays the movie is one replaceable value shared by all menus of
 * this class.
 */
#include "game/menus/TFMenuVideos.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXSoundSeam.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/menus/TFMenuLayout.h"
#include "game/start/AviToolbox.h"
#include "game/start/TFStartupRecord.h"
#include "platform/KeyCodes.h"

namespace
{

constexpr u32 kVideosTitleText = 2;
constexpr u32 kVideosBackText = 15;
constexpr u32 kVideosButtonPicture = 190;
constexpr u16 kVideosKeypadEnter = 0x9C;

TFMenuVideos::Player& VideoPlayer()
{
    // Created on first use, so SetPlayer works even when called while other static objects are
    // still being set up.
    static TFMenuVideos::Player player;
    return player;
}

} // namespace

TFMenuVideos::TFMenuVideos(TFMenuLayout* layout) : TFMenuScreen(nullptr, layout, false, false)
{
}

TFMenuVideos::~TFMenuVideos()
{
    RemoveWidget(nullptr);
}

void TFMenuVideos::SetPlayer(Player player)
{
    VideoPlayer() = std::move(player);
}

void TFMenuVideos::ShowVideoMenu(VXWidgetManager* caller)
{
    TFMenuLayout layout(0, kBackgroundPicture, 0, caller);
    TFMenuVideos menu(&layout);
    BuildAndOpen(menu);
}

bool TFMenuVideos::Initialize()
{
    TFMenuLayout* layout = GetLayout();
    if (!Create(u"", VXGeoBoundingBox2D(0, 0, 640, 480), 0))
        return false;
    VXFont* title = GetFont("MissionTitle");
    m_back.Create(layout, ::GetText(kVideosBackText), kVideosButtonPicture);
    AddWidget(&m_back);
    TFFocusManager& focus = GetFocusManager();
    focus.AddButton(&m_back, true);
    focus.MapKey(&m_back, KeyCode::Escape);
    focus.MapKey(&m_back, KeyCode::Return);
    focus.MapKey(&m_back, kVideosKeypadEnter);
    ArrangeColumn({&m_back}, 2);
    m_intro.Create(layout, u"", kIntroPicture);
    m_outro.Create(layout, u"", kOutroPicture);
    AddWidget(&m_intro);
    AddWidget(&m_outro);
    // Placed first, because StackBelowFirst takes the first widget's position as its origin and
    // puts the outro 30 pixels under it.
    m_intro.Move(VXGeoPoint2D(110, 80));
    StackBelowFirst({&m_intro, &m_outro}, 30);
    m_title.Create(::GetText(kVideosTitleText), VXGeoBoundingBox2D(0, 0, 500, 480), 0, 0);
    m_title.GetRenderer().SetFonts(title, title, title, title);
    AddWidget(&m_title);
    const TFPlayerProfile* profile = TFPlayerProfileManager::Instance().GetCurrentProfile();
    // No profile counts as an unfinished campaign; 99 percent still hides the outro and 100 shows
    // it. Hiding comes after the stacking, so the intro's place does not depend on it.
    if (!profile || profile->completionPercent < 100)
        HideWidget(&m_outro);
    return true;
}

void TFMenuVideos::PlayVideo(const std::string& fileName)
{
    // The two parts are joined as they are, so the file name has to bring its own leading
    // backslash.
    const std::string path = g_startupRecord.cinematicsFolder + fileName;
    VXSoundSeam::Get().SetActivation(0);
    VXThreadedInput::EnableThreadCursor(false);
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    if (drawManager)
        drawManager->SetResolution(640, 480, 16);
    // The call is synchronous: all that follows undoes the setup above, so a replacement player
    // must not return before its movie has ended.
    if (VideoPlayer())
        VideoPlayer()(path);
    else
        PlayCinematic(path.c_str());
    const TFPlayerProfile* profile = TFPlayerProfileManager::Instance().GetCurrentProfile();
    // Without a profile there is no resolution to go back to, and 640 x 480 stays.
    if (drawManager && profile)
        drawManager->SetResolution(static_cast<u16>(profile->graphic.resolution.x),
                                   static_cast<u16>(profile->graphic.resolution.y), 16);
    VXThreadedInput::EnableThreadCursor(true);
    VXSoundSeam::Get().SetActivation(1);
    // The movie and the changes of resolution have replaced what was on the screen, so the whole
    // layout is drawn again.
    GetLayout()->RedrawAll();
}

void TFMenuVideos::OnEvent(const VXWidgetEvent* event)
{
    if (event->kind != VXEVENT_CLICK)
        return;
    const void* sender = event->sender;
    if (sender == static_cast<VXWidget*>(&m_intro))
        PlayVideo("\\Intro.vid");
    else if (sender == static_cast<VXWidget*>(&m_back))
        Close();
    else if (sender == static_cast<VXWidget*>(&m_outro))
        PlayVideo("\\Outro.vid");
}
