/*
 * Gathers the argument checks that natives share, so that a failed one reports and answers in a
 * single call. Handles are resolved first, then registry membership and kind are tested on the
 * element. RegisteredKind chains those steps, and all failure messages end in Report.
 */
#include "game/script/TFNativeChecks.h"

#include "VirtualMachine/VMReport.h"
#include "game/elements/TFElement.h"
#include "game/script/TFScript.h"
#include "game/script/TFScriptHandles.h"
#include "game/world/TFLocation.h"
#include "game/world/TFSector.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

void TFNativeChecks::Report(const char* message)
{
    if (message)
        VMReport::Emit(0, "TFScript", 0, "%s", message);
}

void TFNativeChecks::Reportf(const char* format, ...)
{
    // Longer texts are cut to 511 characters plus the terminator. The finished text passes through
    // Report as a "%s" argument, so a percent sign in it is not interpreted again.
    char text[512];
    va_list list;
    va_start(list, format);
    std::vsnprintf(text, sizeof text, format, list);
    va_end(list);
    Report(text);
}

TFElement* TFNativeChecks::ElementOf(u32 handle)
{
    return static_cast<TFElement*>(TFScriptHandles::Resolve(handle, TFHandleKind::Element));
}

u32 TFNativeChecks::HandleOf(TFElement* element)
{
    return TFScriptHandles::Acquire(element, TFHandleKind::Element);
}

TFElement* TFNativeChecks::Registered(u32 handle, const char* message)
{
    TFElement* element = ElementOf(handle);
    if (TFScript::IsRegisteredElement(element))
        return element;
    Report(message);
    return nullptr;
}

bool TFNativeChecks::Kind(const TFElement* element, u32 mask, u32 value, const char* message)
{
    if (element && (element->kind & mask) == value)
        return true;
    Report(message);
    return false;
}

TFElement* TFNativeChecks::RegisteredKind(u32 handle, u32 mask, u32 value, const char* unregistered,
                                          const char* wrongKind)
{
    // At most one message appears: an unregistered element never reaches the kind test.
    TFElement* element = Registered(handle, unregistered);
    return element && Kind(element, mask, value, wrongKind) ? element : nullptr;
}

bool TFNativeChecks::Range(i32 value, i32 low, i32 high, const char* message)
{
    if (value >= low && value <= high)
        return true;
    Report(message);
    return false;
}

bool TFNativeChecks::Finite(u32 bits, float& out, const char* message)
{
    // Copies the bits without converting the number: 0x3F800000 becomes 1.0. The output is written
    // before the test, so after a false result it holds an infinity or NaN and must not be used.
    std::memcpy(&out, &bits, sizeof out);
    if (std::isfinite(out))
        return true;
    Report(message);
    return false;
}

TFLocation* TFNativeChecks::Point(u32 handle)
{
    return static_cast<TFLocation*>(TFScriptHandles::Resolve(handle, TFHandleKind::Location));
}

TFSector* TFNativeChecks::Sector(u32 handle)
{
    if (void* sector = TFScriptHandles::Resolve(handle, TFHandleKind::Sector))
        return static_cast<TFSector*>(sector);
    // A building handle also counts as a sector, so the object behind that kind must be a
    // TFSector.
    return static_cast<TFSector*>(TFScriptHandles::Resolve(handle, TFHandleKind::Building));
}
