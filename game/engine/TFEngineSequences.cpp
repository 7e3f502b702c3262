// The sequence elements that the engine runs itself: those without an owner, and the pass-through
// codes that reach it at once.

#include "VXLibNG/VXGeoPointList2D.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFOrder.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFElementScroll.h"
#include "game/elements/TFOrderCode.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFMinimap.h"
#include "game/menus/TFMenuDialogue.h"
#include "game/menus/TFMenuPopupText.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceOwnerCalls.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFGame.h"
#include "game/world/TFPathRequest.h"

#include <algorithm>

namespace
{
// Messenger commands: pointer input locked during a cut-scene, and given back.
constexpr u32 kCommandLockUser = 28;
constexpr u32 kCommandUnlockUser = 29;

TFElement* TargetOf(const TFSequenceElement* element)
{
    return element->kindTag == ElementKindTarget ? static_cast<const TFSequenceElementTarget*>(element)->target
                                                 : nullptr;
}

void Finish(TFSequenceElement* element)
{
    element->SetState(ElementStateDone, kCascadeNextLevel);
}
} // namespace

void TFEngine::ReleaseCameraElement()
{
    if (!cameraElement)
        return;
    TFSequenceElement* ending = cameraElement;
    cameraElement = nullptr;
    Finish(ending);
}

u32 TFEngine::ExecuteSequenceElement(TFSequenceElement* element)
{
    const TFSequenceElementGeneric* generic = TFSequenceElementGeneric::Of(element);
    // A parameter the element does not carry reads as zero.
    auto param = [generic](u32 key) { return generic ? generic->GetParam(key) : 0u; };
    switch (element->actionCode)
    {
    case ActionLockUser:
        Finish(element);
        SendCommand(kCommandLockUser, 0);
        break;
    case ActionUnlockUser:
        SendCommand(kCommandUnlockUser, 0);
        Finish(element);
        break;
    case ActionCameraScroll:
        // A scripted move: the camera control drives the view and finishes it on arrival.
        ReleaseCameraElement();
        cameraElement = element;
        FocusCameraOn(nullptr);
        cameraMoveCentre = generic ? generic->GetParamPoint(8) : VXGeoPoint2D();
        cameraMoveTarget = ComputeCameraOrigin(cameraMoveCentre);
        cameraMoveFixedSpeed = static_cast<u16>(param(10));
        cameraMoveSpeed = 2.0f;
        cameraMoveStep = 0;
        break;
    case ActionCameraJump:
        ReleaseCameraElement();
        FocusCameraOn(nullptr);
        origin = ComputeCameraOrigin(generic ? generic->GetParamPoint(8) : VXGeoPoint2D());
        viewBufferValid = 0;
        Finish(element);
        break;
    case ActionCameraZoom:
        // A scripted zoom, stepped by the camera control until it is reached or cannot be.
        ReleaseCameraElement();
        cameraTargetZoom = generic ? generic->GetParamFloat(9) : zoom;
        cameraElement = element;
        break;
    case ActionTimer:
        // Only a generic element carries its tick count; it stays new while it waits.
        if (generic)
            delayedElements.push_back(const_cast<TFSequenceElementGeneric*>(generic));
        else
            Finish(element);
        break;
    case ActionCameraLock:
        ReleaseCameraElement();
        FocusCameraOn(TargetOf(element));
        titbits.RemoveFollowMarks();
        Finish(element);
        break;
    case ActionCameraUnlock:
        ReleaseCameraElement();
        FocusCameraOn(nullptr);
        Finish(element);
        break;
    case ActionScriptMessage:
        if (scriptsEnabled)
            scriptProxy->ProcessMessage(param(3), param(4), param(5));
        Finish(element);
        break;
    case ActionFreezeAnimation:
    case ActionWaitEnded:
        Finish(element);
        animationPaused = static_cast<u8>(param(39));
        break;
    case ActionOfferPCAction:
        // A PC action offered or withdrawn on the owner's buttons.
        Finish(element);
        SendButtonValue(generic && generic->GetParamByte(12) ? BtnActionSlotEnabled : BtnActionSlotDisabled,
                        element->owner, param(11));
        break;
    case ActionSelectablePC:
        if (element->owner)
        {
            // Selectability only: the PC stays available, so the mission goes on without him.
            const u8 selectable = generic ? generic->GetParamByte(13) : 0;
            if (auto* pc = dynamic_cast<TFElementActorPC*>(element->owner))
                pc->selectable = selectable;
            Finish(element);
            SendButton(selectable ? BtnCharacterAvailable : BtnCharacterUnavailable, element->owner);
        }
        else
            Finish(element);
        break;
    case ActionShowMap:
        // Shown or hidden at once, without a fade.
        if (TFGame* game = TFGame::GetInstance(); game && game->minimap)
            game->minimap->Show(generic && generic->GetParamByte(22) != 0, true);
        Finish(element);
        break;
    case ActionReadScroll:
        // A PC takes the scroll an NPC carries and reads it.
        if (generic)
            if (auto* scroll = dynamic_cast<TFElementScroll*>(generic->GetParamElement(40)))
                scroll->Open(generic->GetParamElement(41));
        Finish(element);
        break;
    case ActionDialogue:
    case ActionPopupText:
        // A dialogue or a pop-up text, played modally (the menu finishes the element); then the
        // clicks held during it are forgotten.
        if (element->actionCode == ActionDialogue)
            TFMenuDialogue::RunSequenceElement(element);
        else
            TFMenuPopupText::RunSequenceElement(element);
        SendCommand(CmdResetInput, 0);
        break;
    default:
        break;
    }
    return 0;
}

void TFEngine::CountDownDelayedElements()
{
    for (size_t i = 0; i < delayedElements.size();)
    {
        TFSequenceElementGeneric* element = delayedElements[i];
        if (element->IsFinal())
        {
            delayedElements.erase(delayedElements.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const u32 ticks = element->GetParam(2);
        if (ticks > 1)
        {
            element->UpdateParam(2, ticks - 1);
            ++i;
            continue;
        }
        // A count of 0 would wrap around to four billion ticks: it ends like 1.
        delayedElements.erase(delayedElements.begin() + static_cast<std::ptrdiff_t>(i));
        Finish(element);
    }
}

void TFEngine::UpdateSequenceManager()
{
    std::erase_if(delayedElements, [](TFSequenceElementGeneric* e) { return e->IsFinal(); });
    if (cameraElement && cameraElement->IsFinal())
        cameraElement = nullptr;
    sequenceManager.Update();
}

void TFEngine::DeliverPath(TFPathRequest& request, const VXGeoPointList2D& points)
{
    TFSequenceElement* element = request.requester;
    if (!element)
        return;
    // The walk now follows its path.
    element->actionCode = ActionWalkDirect;
    std::vector<TFOrder*>& orders = element->GetOrders();
    const u32 count = points.GetCount();
    TFOrder* last = nullptr;
    // The path takes the place of the wait for it: transitions queued before the wait stay in
    // front of the path, and nothing of the wait is left between its legs.
    size_t at = 0;
    bool waited = false;
    for (size_t i = 0; i < orders.size() && !waited; ++i)
        if (orders[i]->code == AnimWaitEnded)
            at = i, waited = true;
    // Without extraction the first point is where the actor already stands.
    for (u32 k = request.extracted ? 0 : 1; k < count; ++k)
    {
        TFOrder* order = nullptr;
        const bool reuse = last == nullptr && at < orders.size();
        if (reuse)
        {
            order = orders[at];
            order->RenewSerial();
        }
        else
        {
            order = new TFOrder();
            order->owner = element;
            if (waited)
                orders.insert(orders.begin() + static_cast<std::ptrdiff_t>(at), order);
            else
                orders.push_back(order);
        }
        order->code = request.motionCode;
        order->reverse = request.elementFlag;
        order->point = points.GetAt(k);
        last = order;
        ++at;
    }
    if (count > 1 && last)
    {
        last->target = request.target;
        last->value = request.approachDistance;
    }
    if (element->kindTag == ElementKindMovement && element->owner)
        TFSequenceOwnerCalls::FinishMovement(element->owner, static_cast<TFSequenceElementMovement*>(element));
}

void TFEngine::GiveUpPath(TFPathRequest& request)
{
    TFSequenceElement* element = request.requester;
    if (request.actor)
        TFSequenceOwnerCalls::SpeakRemark(request.actor, 14);
    if (!element)
        return;
    element->actionCode = ActionWalkDirect;
    element->GiveUpWalk();
}
