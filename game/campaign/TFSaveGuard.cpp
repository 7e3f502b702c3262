#include "game/campaign/TFSaveGuard.h"

#include <cstring>

namespace
{
thread_local const char* t_record = "header";
thread_local std::string t_reason;
thread_local std::string t_failure;
} // namespace

TFSaveGuard::TFSaveGuard()
    : m_previous(SetThreadFatalHandler(&TFSaveGuard::Throw)),
      m_previousListener(SetThreadReportListener(&TFSaveGuard::Hear))
{
    t_record = "header";
    t_reason.clear();
    t_failure.clear();
}

TFSaveGuard::~TFSaveGuard()
{
    SetThreadReportListener(m_previousListener);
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

std::string TFSaveGuard::GetReason(const char* fallback)
{
    if (!t_failure.empty())
        return t_failure;
    return t_reason.empty() ? std::string(fallback) : t_reason;
}

// The first failure is the cause; the reports of the records around it only follow from it. A
// record's failure says so in its lead; another report (a notice read on the way) names the
// cause only when no record said more.
void TFSaveGuard::Hear(const char* message)
{
    static const char kLead[] = "Serialize failed reason is ";
    if (!message)
        return;
    if (std::strncmp(message, kLead, sizeof kLead - 1) == 0)
    {
        if (t_failure.empty())
            t_failure = message + sizeof kLead - 1;
    }
    else if (t_reason.empty())
        t_reason = message;
}

void TFSaveGuard::Throw(const char*, i32, const char* message)
{
    throw Refused(message ? message : "broken saved data");
}
