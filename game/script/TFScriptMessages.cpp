// Script messages: a "send message" element (action code 15) launched at once, so that the
// message reaches the addressed actor's script, or the level script when no actor is named,
// before the sender goes on. The game sends them and so do the natives SendMessage and
// SendMessageWithArguments; AskFilterAIEvent asks an actor's script directly.

#include "game/script/TFScript.h"

#include "VirtualMachine/VMReport.h"
#include "game/elements/TFElementActor.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScriptHandles.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceManager.h"

namespace
{

u32 SendMessageNative(VMNativeArgs* args)
{
    auto [handle, message] = TFNativeTable::Pop<2>(args);
    TFElement* target = nullptr;
    if (TFScript::ResolveMessageTarget(handle, target))
        TFScript::SendMessage(target, message);
    return 0;
}

u32 SendMessageWithArgumentsNative(VMNativeArgs* args)
{
    auto [handle, message, first, second] = TFNativeTable::Pop<4>(args);
    TFElement* target = nullptr;
    if (TFScript::ResolveMessageTarget(handle, target))
        TFScript::SendMessage(target, message, first, second);
    return 0;
}

// No registry test: any actor handle is asked. An actor without a callable script has no
// verdict to give and answers false.
u32 AskFilterAIEvent(VMNativeArgs* args)
{
    auto [handle, parameter, code] = TFNativeTable::Pop<3>(args);
    auto* actor = dynamic_cast<TFElementActor*>(
        static_cast<TFElement*>(TFScriptHandles::Resolve(handle, TFHandleKind::Element)));
    if (!actor || !actor->IsScriptCallable())
        return 0;
    return actor->AskScriptFilter(parameter, code) != 0 ? 1 : 0;
}

} // namespace

bool TFScript::ResolveMessageTarget(u32 handle, TFElement*& target)
{
    target = nullptr;
    if (handle == 0)
        return true;
    auto* element = static_cast<TFElement*>(TFScriptHandles::Resolve(handle, TFHandleKind::Element));
    if (!IsRegisteredElement(element) || (element->kind & ElementClassMask) != ElementActor)
    {
        VMReport::Emit(0, "TFScript", 0, "Script Error : trying to send a message to non actor object.");
        return false;
    }
    target = element;
    return true;
}

TFSequenceElementGeneric* TFScript::MakeMessage(TFElement* target, u32 message, u32 first, u32 second)
{
    auto* element = new TFSequenceElementGeneric(1, 15, target);
    element->SetParam(3, message);
    element->SetParam(4, first);
    element->SetParam(5, second);
    return element;
}

bool TFScript::SendMessage(TFElement* target, u32 message, u32 first, u32 second)
{
    TFSequenceManager* manager = TFSequenceManager::GetInstance();
    if (!manager)
        return false;
    manager->LaunchElement(MakeMessage(target, message, first, second));
    return true;
}

void TFScript::BindMessageNatives()
{
    TFNativeTable::Bind(108, &AskFilterAIEvent);
    TFNativeTable::Bind(109, &SendMessageNative);
    TFNativeTable::Bind(110, &SendMessageWithArgumentsNative);
}
