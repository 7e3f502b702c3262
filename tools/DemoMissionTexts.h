#pragma once

// The demo mission's texts that stop the game: its dialogue (sentences, sound names and the
// speakers' portraits), its popup texts and its won and lost debriefings; and the interface
// texts and buttons of the popup, dialogue and debriefing pages.

#include "game/script/TFLevelRecord.h"
#include "tools/DemoArt.h"
#include "tools/DemoMenuArt.h"
#include "tools/ResourceFileWriter.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace demo_mission_texts
{

using demo::Canvas;
using demo::Colour;
using demo::Rgb;
using demo_menus::PictureStore;

// The resources of the demo mission's texts in "Level.res".
constexpr u32 kDialogueSentences = 2030;
constexpr u32 kDialogueSounds = 2031;
constexpr u32 kPopupTexts = 2032;
constexpr u32 kWonTexts = 2033;
constexpr u32 kLostTexts = 2034;
// The picture of the second popup text (the default picture of a text without one).
constexpr u32 kPopupPicture = 164;

inline std::map<u32, const char16_t*> Texts()
{
    return {
        {336, u"Play the mission again"},
        {338, u"Next"},
        {339, u"Leave the talk"},
    };
}

// A speaker's portrait (120 x 160) in five mouth states: closed to wide open.
inline std::unique_ptr<VXPicture16> SpeakerLook(u32 speaker, int mouth)
{
    Canvas c(120, 160);
    const float hue = static_cast<float>(speaker % 16) / 16.0f;
    const Colour back = demo::Mix(Rgb(60, 80, 120), Rgb(120, 70, 40), hue);
    const Colour hair = demo::Mix(Rgb(40, 30, 24), Rgb(200, 160, 80), static_cast<float>((speaker * 7) % 16) / 16.0f);
    const Colour tunic = demo::Mix(Rgb(60, 110, 60), Rgb(140, 40, 50), static_cast<float>((speaker * 5) % 16) / 16.0f);
    c.VerticalGradient({{0.f, back}, {1.f, demo::Mix(back, Rgb(0, 0, 0), 0.6f)}});
    c.FillCircle(60, 190, 62, tunic);
    c.FillCircle(60, 66, 36, hair);
    c.FillCircle(60, 76, 32, Rgb(226, 184, 150));
    c.FillCircle(48, 70, 3.5f, Rgb(30, 24, 20));
    c.FillCircle(72, 70, 3.5f, Rgb(30, 24, 20));
    const float open = 1.0f + 3.0f * static_cast<float>(mouth);
    c.FillRect(50, 92 - open * 0.5f, 20, open, Rgb(110, 30, 30));
    c.FillRect(0, 0, 120, 2, Rgb(20, 16, 12));
    c.FillRect(0, 158, 120, 2, Rgb(20, 16, 12));
    return c.ToPicture();
}

inline void AddPictures(ResourceFileWriter& w, PictureStore& store)
{
    using namespace demo_menus;
    const Colour brown = Rgb(110, 70, 36), blue = Rgb(50, 70, 130);
    // The debriefing's restart and load buttons.
    w.AddMasked(VXRESOURCE_BTTN, 278, 0, 0x0F, RoundButtonLooks(store, 40, brown, Letter(u"R")));
    w.AddMasked(VXRESOURCE_BTTN, 277, 0, 0x0F, RoundButtonLooks(store, 40, blue, Letter(u"L")));
    // The sixteen speakers' portraits, five mouth pictures each.
    for (u32 id = 252; id <= 267; ++id)
    {
        std::vector<VXPicture16*> mouths;
        for (int mouth = 0; mouth < 5; ++mouth)
            mouths.push_back(store.Keep(SpeakerLook(id - 252, mouth)));
        w.AddPictureList(id, 0, mouths);
    }
}

inline void AddLevelResources(ResourceFileWriter& w)
{
    // At the mark: the band, caps pulled low, finds the carter's chalked wheel.
    w.AddTexts(kDialogueSentences,
               {u"Tavish, look: a wheel in chalk on the last stall. Someone marked this place for us.",
                u"Caps low and keep your backs to the cider barrels. Who would know we were coming?",
                u"Whoever drew it left a folded paper under the awning. Read it before the reeve's men come round."});
    // Sound names without files: without them the sentences turn with the next button.
    w.AddWaves(kDialogueSounds, {"fair_talk_0.wav", "fair_talk_1.wav", "fair_talk_2.wav"});
    // 0: the opening note, before the band walks in; 1: the note the band finds at the mark.
    w.AddTexts(kPopupTexts,
               {u"Harrowdale holds its summer fair today. The miller sits in the reeve's stocks, and the reeve's "
                u"men watch the gates and the cider barrels. Slip in among the stalls and find the chalked wheel.",
                u"A carter's note, folded twice: 'The key of the stocks hangs on the reeve's belt, but the smith's "
                u"boy cut a second one for a shilling and a jug of cider. He sells honey cakes by the well until "
                u"the bell. Ask him for a cake with no honey in it, and pay with a copper bent in two: he will "
                u"know what you mean. The reeve has sent for more men from Oakhurst; they will be here before the "
                u"cider is gone, so do not wait for the dancing. Keep clear of the reeve's own tent, where the "
                u"dogs are tied, and leave by the ford: my cart waits there with room under the flour sacks for "
                u"one more. I ask nothing for it but a place in the band when the miller is free. The reeve's men "
                u"drink at the cider barrels from the first bell of the morning, and by noon they watch their "
                u"cups more than the crowd; the dogs by the tent are old and sleep in the shade. The gate by the "
                u"ford has no guard after the second bell, only a boy who counts the carts and cannot count "
                u"past ten.' The note is signed with the same chalked wheel, and below it, in a smaller hand: "
                u"'Burn this.' Somebody in the crowd is on the band's side, and has been watching the reeve for "
                u"longer than a day. Tuck the note away, keep to the stalls, buy a ribbon or two, and look like "
                u"people who came for the fair."});
    w.AddTexts(kWonTexts,
               {u"The miller is out of the stocks and the reeve is still counting his stalls. By evening the whole "
                u"valley sings of the band that walked through the fair in daylight.",
                u"The carter with the chalked wheel waits at the ford with a cart of flour sacks. There is room "
                u"under them for a miller, and the carter asks nothing but a place in the band."});
    // The mission's script names what happened: 0 the band was overcome, 1 a villager died.
    w.AddTexts(kLostTexts,
               {u"Tavish went down among the stalls and the reeve's men dragged the band to the lock-up. The miller "
                u"stays in the stocks another night.",
                u"A villager lies dead at the fair, and Harrowdale will not hide outlaws who bring death to its "
                u"market. The reeve's men closed the gates; the band will have to try again."});
}

// The demo mission's record: one dialogue of three sentences (speakers 0, 12 and 20, the last
// shown as speaker 15), two popup texts (the second with a picture), two debriefings each way.
inline void Describe(TFLevelRecord& record)
{
    TFLevelDialogue dialogue;
    dialogue.textResource = kDialogueSentences;
    dialogue.soundResource = kDialogueSounds;
    dialogue.speakers = {0, 12, 20};
    record.dialogues = {dialogue};
    record.popupText = kPopupTexts;
    record.popupPictures = {0, kPopupPicture};
    record.wonTextCount = 2;
    record.wonText = kWonTexts;
    record.lostTextCount = 2;
    record.lostText = kLostTexts;
}

} // namespace demo_mission_texts
