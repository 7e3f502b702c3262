#include "game/campaign/TFSaveGuard.h"

namespace
{
thread_local const char* t_record = "header";
}

TFSaveGuard::TFSaveGuard() : m_previous(SetThreadFatalHandler(&TFSaveGuard::Throw))
{
    t_record = "header";
}

TFSaveGuard::~TFSaveGuard()
{
    SetThreadFatalHandler(m_previous);
}

void TFSaveGuard::SetRecord(const char* record)
{
    t_record = record;
}

const char* TFSaveGuard::GetRecord()
{
    return t_record;
}

void TFSaveGuard::Throw(const char*, i32, const char* message)
{
    throw Refused(message ? message : "broken saved data");
}
