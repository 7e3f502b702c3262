#include "game/elements/TFElementActor.h"

#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFOrder.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFScript.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/start/TFStartupRecord.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

// The actor's script instance: binding its class, telling it when the running order changes,
// delivering script messages addressed to the actor, and its part of the savegame record.

namespace
{
// The start-up option as the level copied it; without a level, the option itself.
bool ScriptsEnabled()
{
    if (const TFEngine* engine = TFEngine::GetInstance())
        return engine->AreScriptsEnabled();
    return g_startupRecord.scriptsEnabled != 0;
}
} // namespace

bool TFElementActor::BindClass(const std::string& className)
{
    scriptBound = 1;
    scriptClassName = className;
    if (!machine.Bind(className))
    {
        ReportError(
            1, __FILE__, __LINE__,
            "ICH GLAUB' DEIN SCHWEIN PFEIFT : Structural error in TFM, an Actor has got a script reference "
            "that does not exist !");
        return false;
    }
    actorProxy.machine = &machine;
    scriptProxy = &actorProxy;
    actorProxy.ReportMissingMethods();
    return true;
}

bool TFElementActor::BindScript(const std::string& className)
{
    if (ScriptsEnabled() && !BindClass(className))
        return false;
    // An unbound machine would only report the call: "Initialize" runs once a class is bound.
    if (!scriptProxy || !machine.IsBound())
        return false;
    // The script keeps what GetCurrentActor answers here as its own actor.
    TFScript::ActorScope scope(this);
    return actorProxy.Initialize() != 0;
}

bool TFElementActor::IsScriptCallable() const
{
    return scriptBound && scriptProxy && machine.IsBound() && ScriptsEnabled();
}

u32 TFElementActor::AskScriptFilter(u32 parameter, u32 code)
{
    TFScript::ActorScope scope(this);
    return actorProxy.FilterAIEvent(parameter, code);
}

void TFElementActor::ReportActionChange()
{
    if (!IsScriptCallable())
        return;
    const u32 code = currentElement && currentOrder ? currentOrder->code : 283;
    if (code == reportedOrderCode)
        return;
    // Counted as told before the call, so a nested update from the script's natives does not
    // tell it twice.
    const u32 previous = reportedOrderCode;
    reportedOrderCode = code;
    TFScript::ActorScope scope(this);
    actorProxy.ActionChange(code, previous);
}

void TFElementActor::DeliverScriptMessage(TFSequenceElement* element)
{
    if (!IsScriptCallable())
    {
        ReportError(0, __FILE__, __LINE__,
                    "Can't process a send message command on a npc without a script class");
        return;
    }
    auto* generic =
        element->kindTag == ElementKindGeneric ? static_cast<TFSequenceElementGeneric*>(element) : nullptr;
    TFScript::ActorScope scope(this);
    actorProxy.ProcessMessage(generic ? generic->GetParam(3) : 0, generic ? generic->GetParam(4) : 0,
                              generic ? generic->GetParam(5) : 0);
}

bool TFElementActor::SerializeScript(VXFile& file)
{
    std::string name = scriptClassName;
    if (!SerializeString(file, name))
        return false;
    if (file.IsReading())
    {
        scriptClassName = name;
        // The class is bound as at a level load, without "Initialize": the saved variables
        // follow and the script goes on where it was.
        if (!machine.IsBound() && !name.empty() && ScriptsEnabled() && !BindClass(name))
            return false;
    }
    if (machine.IsBound() && !machine.SerializeVariables(&file))
    {
        TFSaveFields(file).Failed("TFElementActor machine");
        return false;
    }
    return true;
}
