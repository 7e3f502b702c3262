#include "game/script/TFInterfaceNatives.h"

#include "game/engine/TFEngine.h"
#include "game/interface/TFShortBriefings.h"
#include "game/script/TFNativeTable.h"

namespace
{

TFShortBriefings* Briefings()
{
    TFEngine* engine = TFEngine::GetInstance();
    return engine ? engine->GetShortBriefings() : nullptr;
}

u32 AddShortBriefing(VMNativeArgs* args)
{
    auto [id, first] = TFNativeTable::Pop<2>(args);
    if (TFShortBriefings* briefings = Briefings())
        briefings->Add(id, first != 0);
    return 0;
}

u32 RemoveShortBriefing(VMNativeArgs* args)
{
    auto [id] = TFNativeTable::Pop<1>(args);
    if (TFShortBriefings* briefings = Briefings())
        briefings->Deactivate(id);
    return 0;
}

} // namespace

void TFInterfaceNatives::Bind()
{
    TFNativeTable::Bind(26, &AddShortBriefing);
    TFNativeTable::Bind(27, &RemoveShortBriefing);
}
