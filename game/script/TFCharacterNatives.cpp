/*
 * Lets level scripts raise a noise for the NPCs and switch or read a human's script invisibility.
 * Each native pops its argument words, turns the handle into an object and reports a bad argument
 * instead of acting on it. SetInvisible and IsInvisible share the Human lookup and meet in the
 * human's scriptInvisible field, which one writes and the other reads.
 */
#include "game/script/TFCharacterNatives.h"

#include "VirtualMachine/VMReport.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScript.h"
#include "game/script/TFScriptHandles.h"
#include "game/world/TFLocation.h"

namespace
{

void ReportScript(const char* message)
{
    VMReport::Emit(0, "TFScript", 0, "%s", message);
}

// Noise 0 or 1 at a location: the NPCs hear kind 11 or 12 there.
u32 MakeNoise(VMNativeArgs* args)
{
    auto [locationHandle, noise] = TFNativeTable::Pop<2>(args);
    auto* location = static_cast<TFLocation*>(TFScriptHandles::Resolve(locationHandle, TFHandleKind::Location));
    // The word is unsigned, so a script's -1 arrives as 4294967295 and is refused here too. With a
    // bad noise and a null location together, the noise report alone appears.
    if (noise > 1)
    {
        VMReport::Emit(0, "TFScript", 0, "Illegal noise ID %u", noise);
        return 0;
    }
    if (!location)
    {
        ReportScript("VERBOTEN ! Script error : MakeNoise on NULL-location !");
        return 0;
    }
    const TFMapLocation at{location->point.x, location->point.y, location->sector, location->layer};
    TFElementActorNPC::MakeNoiseAt(noise == 0 ? 11 : 12, at);
    return 0;
}

// The registered human, or null after the report that fits.
TFElementActorHuman* Human(u32 handle, const char* unknown, const char* notHuman)
{
    auto* element = static_cast<TFElement*>(TFScriptHandles::Resolve(handle, TFHandleKind::Element));
    // A handle can still resolve to an element outside the registry, so membership is tested
    // before the cast; either failure gives one report and null.
    if (!TFScript::IsRegisteredElement(element))
    {
        ReportScript(unknown);
        return nullptr;
    }
    auto* human = dynamic_cast<TFElementActorHuman*>(element);
    if (!human)
        ReportScript(notHuman);
    return human;
}

u32 SetInvisible(VMNativeArgs* args)
{
    auto [handle, invisible] = TFNativeTable::Pop<2>(args);
    if (TFElementActorHuman* human = Human(handle, "Script Error: Trying to HollowMan-ize inexisting actor in SetInvisible!",
                                           "Script Error: Trying to HollowMan-ize non-human in SetInvisible!"))
        human->scriptInvisible = TFNativeTable::Flag(invisible) ? 1 : 0;
    return 0;
}

u32 IsInvisible(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    const TFElementActorHuman* human =
        Human(handle, "Script Error: Trying to inquire HollowMan status of inexisting actor in IsInvisible!",
              "Script Error: Trying to inquire HollowMan status of non-human in IsInvisible!");
    // A failed lookup answers 0, the same as a visible human; the report is what tells them apart.
    return human && human->scriptInvisible ? 1 : 0;
}

} // namespace

void TFCharacterNatives::Bind()
{
    TFNativeTable::Bind(137, &MakeNoise);
    TFNativeTable::Bind(180, &SetInvisible);
    TFNativeTable::Bind(181, &IsInvisible);
}
