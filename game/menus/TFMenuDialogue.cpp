/*
 * Plays a level's dialogues sentence by sentence, with text, a speaker's portrait and speech.
 * Opening and clicking next both go through NextSentence, which fetches the sentence, updates the
 * widgets and starts its sound. While speech runs, a layout timer moves the portrait's mouth by
 * loudness and turns to the following sentence when the sound has finished. The sound volumes are
 * dimmed for the lifetime of the menu object, so its constructor and destructor belong together.
 * The static functions supply the layout and play one dialogue, a list, or the one a script
 * element names.
 */
#include "game/menus/TFMenuDialogue.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFRandom.h"
#include "game/menus/TFLevelTexts.h"
#include "game/menus/TFMenuLayout.h"
#include "game/script/TFLevelRecord.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/sound/TFSound.h"
#include "game/start/TFStartupRecord.h"
#include "platform/KeyCodes.h"

#include <algorithm>
#include <memory>

namespace
{

constexpr u16 kDialogueKeypadEnter = 156;
constexpr u32 kDialogueIdParam = 18;
constexpr u32 kSpeakerPortraits[16] = {258, 253, 262, 259, 255, 256, 257, 264,
                                       263, 266, 265, 254, 252, 260, 261, 267};

// A layout over a dimmed picture of the game, freshly drawn.
std::unique_ptr<TFMenuLayout> DialogueLayout()
{
    return std::make_unique<TFMenuLayout>(0, 0, true, true, TFLevelTexts::GameWidgetManager());
}

} // namespace

TFMenuDialogue::TFMenuDialogue(TFMenuLayout* layout, u32 id)
    : TFMenuScreen(nullptr, layout, kBackground, true, false), m_dialogue(FindDialogue(id)),
      m_sound(TFSound::GetInstance())
{
    // The destructor undoes this with RestoreVolumes, so a menu that is built but never opened
    // also gives the volumes back.
    if (m_sound)
        m_sound->DimVolumes();
}

TFMenuDialogue::~TFMenuDialogue()
{
    // Speech is stopped before the volumes come back, so a sentence cut off by the close button is
    // not left running after the menu.
    if (m_sound)
    {
        m_sound->StopDialogue();
        m_sound->RestoreVolumes();
    }
    RemoveWidget(nullptr);
    if (m_timer >= 0 && GetLayout())
        GetLayout()->RemoveTimer(static_cast<u32>(m_timer));
}

// The result points into the level record's own list, so it is valid only as long as that record
// and its list stay unchanged. An invalid id or a missing record is reported and gives null, which
// GetNextSentence turns into a message on the page.
const TFLevelDialogue* TFMenuDialogue::FindDialogue(u32 id)
{
    const TFLevelRecord* record = TFLevelTexts::CurrentRecord();
    if (!record)
    {
        ReportError(0, "TFMenuDialogue", __LINE__, "Warning : Unable to get a dialogue.");
        return nullptr;
    }
    if (id < record->dialogues.size())
        return &record->dialogues[id];
    ReportError(0, "TFMenuDialogue", __LINE__,
                "Warning : Trying to play an invalid dialogue. The current level has no dialogue withe ID %i.",
                static_cast<int>(id));
    return nullptr;
}

u32 TFMenuDialogue::SpeakerPortrait(u32 speaker)
{
    // Speakers beyond the table share its last portrait: speaker 2 gives 262, while 15 and 20 both
    // give 267.
    return kSpeakerPortraits[std::min<u32>(speaker, 15)];
}

// Maps loudness to one of five portrait states, 0 to 4. The upper limits are exclusive: 0.1 gives
// 2, and exactly 0.3 already gives 4.
u32 TFMenuDialogue::MouthState(float level)
{
    if (level < 0.01f)
        return 0;
    if (level < 0.02f)
        return 1;
    if (level < 0.15f)
        return 2;
    if (level < 0.3f)
        return 3;
    return 4;
}

bool TFMenuDialogue::Initialize()
{
    TFMenuLayout* layout = GetLayout();
    if (!Create(u"", VXGeoBoundingBox2D(0, 0, 496, 463), 0))
        return false;
    VXFont* font = GetFont("PopupScroll");
    m_next.Create(layout, u"", kNextPicture);
    m_next.SetTooltip(::GetText(kNextTip));
    m_next.SetTooltipOn(true);
    m_close.Create(layout, u"", kClosePicture);
    m_close.SetTooltip(::GetText(kCloseTip));
    m_close.SetTooltipOn(true);
    m_sentence.Create(u"", VXGeoBoundingBox2D(50, 50, 450, 350), 0, 0);
    m_sentence.GetRenderer().SetFonts(font, font, font, font);
    m_sentence.GetRenderer().SetAlignment(4);
    m_sentence.GetRenderer().SetSpacing(130, 170);
    m_speaker.Create(u"", VXGeoBoundingBox2D(330, 50, 450, 210), 0, SpeakerPortrait(0));
    m_speaker.SetState(0);
    AddWidget(&m_next);
    AddWidget(&m_close);
    AddWidget(&m_sentence);
    AddWidget(&m_speaker);
    m_next.Move(VXGeoPoint2D(0, 384));
    ArrangeRow({&m_next, &m_close}, 8);
    TFFocusManager& focus = GetFocusManager();
    focus.AddButton(&m_next, false);
    focus.AddButton(&m_close, false);
    focus.MapKey(&m_next, KeyCode::Return);
    focus.MapKey(&m_next, kDialogueKeypadEnter);
    focus.MapKey(&m_close, KeyCode::Escape);
    focus.AddPassThrough(&m_speaker);
    // Without sound there is no speech to follow, so no timer is made and the sentences turn by
    // the next button alone.
    if (g_startupRecord.soundEnabled && layout)
        m_timer = static_cast<i32>(layout->AddTimer(kTimerInterval));
    // This comes last because it writes into the sentence and speaker widgets created above.
    NextSentence();
    // A dialogue without sentences is over before its window opens: it is not shown.
    return !m_over;
}

bool TFMenuDialogue::GetNextSentence(std::u16string& text, std::string& soundName, u32& speaker)
{
    // The index is advanced before use, so it has to start at -1 for the first call to read
    // sentence 0.
    ++m_sentenceIndex;
    if (!m_dialogue)
    {
        text = u"Invalid dialogue ID...";
        return true;
    }
    // The speaker list sets the number of sentences: with three speakers, indices 0 to 2 are shown
    // and index 3 ends the dialogue.
    if (static_cast<size_t>(m_sentenceIndex) >= m_dialogue->speakers.size())
        return false;
    const u32 index = static_cast<u32>(m_sentenceIndex);
    VXResourceManager* resources = VXResourceManager::GetInstance();
    if (!resources || !resources->GetText(m_dialogue->textResource, index, text))
        text = u"Unable to retrieve the sentence text : invalide resource !";
    // A missing sound name adds a message to the text but does not end the dialogue; soundName
    // stays as the caller passed it, and NextSentence passes it empty.
    if (!resources || !resources->GetWaveName(m_dialogue->soundResource, index, soundName))
        text += u"Unable to retreive the sentence sound : invalide resource !";
    speaker = m_dialogue->speakers[index];
    return true;
}

void TFMenuDialogue::NextSentence()
{
    std::u16string text;
    std::string soundName;
    u32 speaker = 0;
    if (!GetNextSentence(text, soundName, speaker))
    {
        m_over = 1;
        // Closing is for an open window only: the first call runs before the window opens.
        if (GetLayout() && GetLayout()->IsWindowOpen(this))
            Close();
        return;
    }
    m_sentence.SetText(text);
    m_speaker.SetResource(SpeakerPortrait(speaker));
    m_speaker.SetState(0);
    m_sameMouthCount = 0;
    // The player may click next while the previous sentence is still being spoken, so its speech
    // is cut before the new one starts.
    if (m_sound && !m_sound->IsDialogueFinished())
        m_sound->StopDialogue();
    if (GetLayout())
        GetLayout()->RedrawAll();
    // A sentence whose speech file is missing is read without sound (the sound device would end
    // the program over it): it turns with the next button like a dialogue without sound.
    std::string path = g_startupRecord.textFolder + "\\" + soundName;
    // Silent is assumed until a speech file is found and started; OnTimer relies on this flag to
    // leave the sentence standing.
    m_silent = 1;
    if (m_sound && m_dialogue && !soundName.empty() && VXFile::ResolvePath(path, 0) == 0)
    {
        m_silent = 0;
        m_sound->PlayDialogue(path);
    }
    else if (m_dialogue)
        ReportError(0, "TFMenuDialogue", __LINE__, "Warning : missing dialogue sound \"%s\".", path.c_str());
}

void TFMenuDialogue::OnTimer()
{
    // Without this test a sentence that has no speech could be turned by a tick before it has been
    // read.
    if (m_silent)
        return;
    if (!m_sound || m_sound->IsDialogueFinished())
        NextSentence();
    else
        UpdateMouth();
}

// The count compares the new state with the one on display. If state 2 is showing and three ticks
// in a row give 2, the count goes 1, 2, 3, and the third tick shows a random state instead. When
// the next tick gives 2 again and the display differs, that counts as a change and the count
// restarts at 0.
void TFMenuDialogue::UpdateMouth()
{
    u32 mouth = MouthState(m_sound ? m_sound->GetDialogueLevel() : 0.0f);
    if (mouth == m_speaker.GetStateValue())
        ++m_sameMouthCount;
    else
        m_sameMouthCount = 0;
    if (m_sameMouthCount >= 3)
    {
        // A mouth that would stay still for three ticks moves at random.
        mouth = TFRandom::Below(2);
        m_sameMouthCount = 0;
    }
    m_speaker.SetState(mouth);
}

void TFMenuDialogue::OnEvent(const VXWidgetEvent* event)
{
    if (event->kind == VXEVENT_TIMER)
    {
        // The sign is tested before the cast, since -1 would otherwise turn into a large unsigned
        // id. Events of other timers are ignored.
        if (m_timer >= 0 && TFMenuLayout::GetTimerId(*event) == static_cast<u32>(m_timer))
            OnTimer();
        return;
    }
    if (event->kind != VXEVENT_CLICK)
        return;
    if (event->sender == static_cast<VXWidget*>(&m_next))
        NextSentence();
    else if (event->sender == static_cast<VXWidget*>(&m_close))
        Close();
}

void TFMenuDialogue::PlayDialogue(TFMenuLayout* layout, u32 id)
{
    TFMenuDialogue menu(layout, id);
    // A dialogue with no sentences sets the over flag during Initialize and is dropped here
    // unopened.
    if (!menu.Initialize() && menu.IsOver())
        return;
    menu.Open(true, true);
    menu.ReleaseBackground();
}

void TFMenuDialogue::PlayDialogueById(u32 id)
{
    std::unique_ptr<TFMenuLayout> layout = DialogueLayout();
    PlayDialogue(layout.get(), id);
}

void TFMenuDialogue::PlayDialogues(const std::vector<u32>& ids)
{
    std::unique_ptr<TFMenuLayout> layout = DialogueLayout();
    // The close button ends just the dialogue on screen; the loop then goes on with the next id.
    for (u32 id : ids)
        PlayDialogue(layout.get(), id);
}

void TFMenuDialogue::PlayAllDialogues()
{
    const TFLevelRecord* record = TFLevelTexts::CurrentRecord();
    std::vector<u32> ids;
    // The record test is part of the loop condition, so without a record the list stays empty and
    // no dialogue is played.
    for (u32 id = 0; record && id < record->dialogues.size(); ++id)
        ids.push_back(id);
    PlayDialogues(ids);
}

void TFMenuDialogue::RunSequenceElement(TFSequenceElement* element)
{
    const auto* generic = dynamic_cast<const TFSequenceElementGeneric*>(element);
    // A null element, or one of another type, makes the cast give null, and dialogue 0 is played.
    PlayDialogueById(generic ? generic->GetParam(kDialogueIdParam) : 0);
    // The element is marked done only after the dialogue call has returned, so a script waiting on
    // that state continues after the dialogue.
    if (element)
        element->SetState(ElementStateDone, 1);
}
