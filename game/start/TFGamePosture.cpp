/*
 * Works out which postures occur among the selected characters and offers the matching arrow
 * buttons. The recount leaves its answer in two flags and the display step reads only those, so
 * flags restored from a savegame can be shown without a recount.
 */
#include "game/start/TFGame.h"

#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"

namespace
{
constexpr u32 kCrouchingPosture = 10;
// Bits that add up: one standing and one crouching character give 3, which offers both arrows.
constexpr u32 kSomeStanding = 1, kSomeCrouching = 2;
} // namespace

u32 TFGame::GetSelectionPosture() const
{
    // 0, as for a selection without living characters, hides both arrows.
    if (!engine)
        return 0;
    u32 posture = 0;
    TFIndexedList<TFElement*>& selection = engine->selection;
    for (i32 i = 0; i < selection.GetCount(); ++i)
    {
        const TFElement* element = *selection.GetAt(i);
        // Only living characters stand or crouch.
        if (!element || (element->kind & 7) != ElementHuman || element->IsDead())
            continue;
        posture |= element->GetPosture() == kCrouchingPosture ? kSomeCrouching : kSomeStanding;
    }
    return posture;
}

void TFGame::UpdatePostureToggles()
{
    const u32 posture = GetSelectionPosture();
    postureDownOffered = (posture & kSomeStanding) ? 1 : 0;
    postureUpOffered = (posture & kSomeCrouching) ? 1 : 0;
    ShowPostureToggles();
}

void TFGame::ShowPostureToggles()
{
    for (auto [arrow, offered] : {std::pair<TFWidgetCheckButton*, u8>{&downArrowButton, postureDownOffered},
                                  {&upArrowButton, postureUpOffered}})
    {
        arrow->SetEnabled(offered != 0);
        if (offered)
            characterSelection.ShowWidget(arrow);
        else
        {
            characterSelection.HideWidget(arrow);
            // Unchecked as it goes, so no check outlasts the offer.
            arrow->SetChecked(false);
        }
    }
}
