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
    w.AddTexts(kDialogueSentences,
               {u"Tavish! The stalls are thick with the reeve's men. Keep your hood up and your hands empty.",
                u"Then we walk as millers walk. Where do they keep him?",
                u"By the stocks past the cider barrels. Bring him out before the bell and the fair is ours."});
    // Sound names without files: without them the sentences turn with the next button.
    w.AddWaves(kDialogueSounds, {"fair_talk_0.wav", "fair_talk_1.wav", "fair_talk_2.wav"});
    w.AddTexts(kPopupTexts,
               {u"The fair's bell will ring at noon. Until then the reeve's men watch the crowd, not the stocks.",
                u"A carter's note, folded twice: 'The reeve has sent for more men from Oakhurst. They will be at "
                u"the fair before the cider is gone. Whoever means to free the miller should not wait for the "
                u"dancing to start, and should not walk past the reeve's own tent, where the dogs are tied.' The "
                u"note is signed with a wheel drawn in charcoal. Somebody in the crowd is on the band's side, and "
                u"has been watching the reeve for longer than a day. The band will want to know who drew it, but "
                u"not today: today the bell is what counts, and the bell does not wait for anyone, least of all "
                u"for outlaws who stop to read. Tuck the note away, keep to the stalls, and let the cider sellers "
                u"shout over the sound of the band's boots. Below the wheel, in a smaller hand: 'The stocks are "
                u"chained to the old oak by the cider barrels, and the key hangs on the reeve's belt. The smith's "
                u"boy has a second key, made for a shilling and a jug of cider, and he sells cakes by the well "
                u"until the bell. Ask him for a honey cake with no honey in it, and pay with a copper bent in "
                u"two. He will know what you mean. The reeve's men drink at the cider barrels from the first bell "
                u"of the morning, and by noon they watch their cups more than the crowd; the dogs by the tent "
                u"are old and sleep in the shade. Walk slowly, buy a ribbon or two, and look like people who "
                u"came for the fair.'"});
    w.AddTexts(kWonTexts,
               {u"The miller is out of the stocks and the reeve is still counting his stalls. By evening the whole "
                u"valley sings of the band that walked through the fair in daylight.",
                u"The carter with the charcoal wheel waits at the ford with a cart of flour sacks. There is room "
                u"under them for a miller, and the carter asks nothing but a place in the band."});
    w.AddTexts(kLostTexts,
               {u"The reeve's men closed the fair's gates before the band reached the stocks.",
                u"The miller stays in the stocks another night. The band will have to try again."});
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
