#pragma once

#include "game/interface/TFWidgetMenuButton.h"
#include "game/menus/TFMenuScreen.h"
#include "game/menus/TFWidgetSpacedLabel.h"
#include "game/menus/TFWidgetSpeaker.h"

#include <string>
#include <vector>

class TFSequenceElement;
class TFSound;
struct TFLevelDialogue;

// One dialogue of the level in a modal window: each sentence's text beside its speaker's
// portrait, whose mouth follows the loudness of the sentence's recorded speech; the next
// sentence comes when the speech ends, or with the next button (Return, keypad Enter). Escape
// or the close button leave the dialogue. Effects, music and speech stay dimmed meanwhile.
class TFMenuDialogue : public TFMenuScreen
{
public:
    static constexpr u32 kBackground = 147;
    static constexpr u32 kNextPicture = 145;
    static constexpr u32 kClosePicture = 146;
    static constexpr u32 kNextTip = 338;
    static constexpr u32 kCloseTip = 339;
    static constexpr u32 kTimerInterval = 100;

    TFMenuDialogue(TFMenuLayout* layout, u32 id);
    ~TFMenuDialogue() override;

    // False when the window could not be made, or when the dialogue has no sentence: such a
    // dialogue is over before it opens and is not shown.
    bool Initialize();
    bool IsOver() const { return m_over != 0; }
    void OnEvent(const VXWidgetEvent* event) override;
    void NextSentence();
    void OnTimer();
    void UpdateMouth();

    static const TFLevelDialogue* FindDialogue(u32 id);
    // The portrait resource of a speaker (above 15 counts as 15).
    static u32 SpeakerPortrait(u32 speaker);
    // The mouth picture for the dialogue stream's output level.
    static u32 MouthState(float level);

    static void PlayDialogue(TFMenuLayout* layout, u32 id);
    static void PlayDialogueById(u32 id);
    static void PlayDialogues(const std::vector<u32>& ids);
    static void PlayAllDialogues();
    // Plays the dialogue of the element's parameter 18 and finishes the element.
    static void RunSequenceElement(TFSequenceElement* element);

    TFWidgetSpacedLabel& GetSentence() { return m_sentence; }
    TFWidgetSpeaker& GetSpeaker() { return m_speaker; }
    TFWidgetMenuButton& GetNextButton() { return m_next; }
    i32 GetSentenceIndex() const { return m_sentenceIndex; }
    i32 GetTimer() const { return m_timer; }
    u32 GetSameMouthCount() const { return m_sameMouthCount; }

private:
    bool GetNextSentence(std::u16string& text, std::string& soundName, u32& speaker);

    TFWidgetMenuButton m_close;
    TFWidgetMenuButton m_next;
    TFWidgetSpacedLabel m_sentence;
    TFWidgetSpeaker m_speaker;
    const TFLevelDialogue* m_dialogue;
    i32 m_sentenceIndex = -1;
    i32 m_timer = -1;
    u32 m_sameMouthCount = 0;
    TFSound* m_sound;
    u8 m_over = 0;
    // Set while the sentence has no speech playing: it waits for the next button.
    u8 m_silent = 1;
};
