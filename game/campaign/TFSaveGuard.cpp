#include "game/campaign/TFSaveGuard.h"

namespace
{
const char* g_record = "header";
}

TFSaveGuard::TFSaveGuard() : m_previous(SetFatalHandler(&TFSaveGuard::Throw))
{
    g_record = "header";
}

TFSaveGuard::~TFSaveGuard()
{
    SetFatalHandler(m_previous);
}

void TFSaveGuard::SetRecord(const char* record)
{
    g_record = record;
}

const char* TFSaveGuard::GetRecord()
{
    return g_record;
}

void TFSaveGuard::Throw(const char*, i32, const char* message)
{
    throw Refused(message ? message : "broken saved data");
}
