/*
 * Carries script requests to the player's interface: short briefings, dialogues, popup texts, the
 * debriefing id and the minimap. Each native pops its words and looks up the engine, game or
 * element it needs at the moment of the call, skipping that step when the engine or game is
 * absent. CustomizeMinimapDisplay does the most work, since it checks both element and code before
 * it changes the element.
 */
#include "game/script/TFInterfaceNatives.h"

#include "VXLibNG/VXDrawManager.h"
#include "VirtualMachine/VMReport.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFMinimap.h"
#include "game/interface/TFMinimapCode.h"
#include "game/interface/TFShortBriefings.h"
#include "game/menus/TFMenuDialogue.h"
#include "game/menus/TFMenuPopupText.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScript.h"
#include "game/script/TFScriptHandles.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFGame.h"
#include "game/start/TFMessenger.h"

namespace
{

// Null when no engine lives or when the engine has no briefings, so callers need just this one
// test.
TFShortBriefings* Briefings()
{
    TFEngine* engine = TFEngine::GetInstance();
    return engine ? engine->GetShortBriefings() : nullptr;
}

u32 AddShortBriefing(VMNativeArgs* args)
{
    auto [id, first] = TFNativeTable::Pop<2>(args);
    if (TFShortBriefings* briefings = Briefings())
        briefings->Add(id, TFNativeTable::Flag(first));
    return 0;
}

u32 RemoveShortBriefing(VMNativeArgs* args)
{
    auto [id] = TFNativeTable::Pop<1>(args);
    if (TFShortBriefings* briefings = Briefings())
        briefings->Deactivate(id);
    return 0;
}

// --- Dialogues, popup texts, debriefing and minimap ------------------------------------------------

// The texts are shown over the running game's screen: without a game there is nothing to
// show them over and nobody to close them.
u32 PlayDialog(VMNativeArgs* args)
{
    auto [id] = TFNativeTable::Pop<1>(args);
    if (TFGame::GetInstance())
        TFMenuDialogue::PlayDialogueById(id);
    return 0;
}

u32 DisplayPopupText(VMNativeArgs* args)
{
    auto [id] = TFNativeTable::Pop<1>(args);
    if (TFGame::GetInstance())
        TFMenuPopupText::ShowPopupText(id);
    // The clicks held while the text was shown are forgotten.
    TFCommandMessage message(CmdResetInput, 0);
    TFMessenger::Instance().Dispatch(message);
    return 0;
}

u32 SetDebriefingID(VMNativeArgs* args)
{
    auto [id] = TFNativeTable::Pop<1>(args);
    // The id is stored unchecked; without an engine it is lost, and the script gets 0 either way.
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->debriefingId = id;
    return 0;
}

u32 ShowMinimap(VMNativeArgs* args)
{
    auto [show] = TFNativeTable::Pop<1>(args);
    // The minimap is tested apart from the game, since a game may have none. The result is 1 even
    // when nothing was shown or hidden.
    if (TFGame* game = TFGame::GetInstance(); game && game->minimap)
        game->minimap->Show(TFNativeTable::Flag(show), false);
    return 1;
}

void ReportMinimap(const char* message)
{
    VMReport::Emit(0, "TFScript", 0, "%s", message);
}

u32 CustomizeMinimapDisplay(VMNativeArgs* args)
{
    auto [handle, code] = TFNativeTable::Pop<2>(args);
    auto* element = static_cast<TFElement*>(TFScriptHandles::Resolve(handle, TFHandleKind::Element));
    if (!TFScript::IsRegisteredElement(element))
    {
        ReportMinimap("Script Error: Trying to customize minimap display of invalid actor.");
        return 0;
    }
    // Each family paints the element's dot and outline colours; 0, 1, 500 and 666 keep them.
    struct Family
    {
        u8 red, green, blue;
    };
    // Stays null for the codes that keep the present colours, and the colour step at the end is
    // then skipped.
    const Family* family = nullptr;
    static constexpr Family kGreen{165, 255, 82}, kRed{255, 0, 0}, kBlue{0, 190, 255};
    switch (code)
    {
    case MinimapCodeNone:
    case MinimapCodeByKind:
    case MinimapObject:
    case MinimapPlainActor:
        break;
    case MinimapGreen:
    case MinimapGreenKnockedOut:
    case MinimapGreenDead:
        family = &kGreen;
        break;
    case MinimapRed:
    case MinimapRedKnockedOut:
    case MinimapRedDead:
        family = &kRed;
        break;
    case MinimapBlue:
    case MinimapBlueKnockedOut:
    case MinimapBlueDead:
        family = &kBlue;
        break;
    case MinimapGreenByState:
    case MinimapRedByState:
    case MinimapBlueByState:
        // These codes need a human, whereas the fixed knocked-out and dead codes above are
        // accepted for any registered element. The return comes before any write, so a refused
        // call leaves the element's code and colours as they were.
        if (!dynamic_cast<TFElementActorHuman*>(element))
        {
            ReportMinimap("Script Error: Minimap display codes 111, 222, 333 only valid for humans.");
            return 0;
        }
        // The outer case admits three codes, so whatever is neither green nor red here must be
        // blue.
        family = code == MinimapGreenByState ? &kGreen : code == MinimapRedByState ? &kRed : &kBlue;
        break;
    default:
        ReportMinimap("Script Error: Trying to customize minimap display with illegal dot ID.");
        return 0;
    }
    // The switch has let through known codes only, so narrowing to 16 bits happens after
    // validation. The code is stored even if no draw manager is found for the colours.
    element->minimapCode = static_cast<u16>(code);
    // MakeColor depends on a draw manager: the element's own is preferred, and the global instance
    // stands in when it has none.
    const VXDrawManager* draw = element->drawManager ? element->drawManager : VXDrawManager::GetInstance();
    // All three outline entries receive the same colour; for the green family each is
    // MakeColor(165, 255, 82).
    if (family && draw)
        for (int i = 0; i < 3; ++i)
            element->outlineColors[i] = static_cast<u16>(draw->MakeColor(family->red, family->green, family->blue));
    return 0;
}

} // namespace

void TFInterfaceNatives::Bind()
{
    // Each line names its own id, so the order of these calls does not matter, but the number must
    // stay the one scripts use for that native.
    TFNativeTable::Bind(26, &AddShortBriefing);
    TFNativeTable::Bind(27, &RemoveShortBriefing);
    TFNativeTable::Bind(17, &PlayDialog);
    TFNativeTable::Bind(22, &ShowMinimap);
    TFNativeTable::Bind(24, &CustomizeMinimapDisplay);
    TFNativeTable::Bind(28, &SetDebriefingID);
    TFNativeTable::Bind(202, &DisplayPopupText);
}
