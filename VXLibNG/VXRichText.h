#pragma once

#include "VXLibNG/TFOwningIndexedList.h"
#include "VXLibNG/VXRichTextRun.h"

// Turns a narrow line with inline tags (<BOLD>, </BOLD>, <ITALIC>, <UNDERLINE>, <COLOR=RRGGBB>,
// <FONT=face>, <FONTSIZE=n>) into styled runs. There is no nesting and no escape: a tag sets or
// clears one property for the text after it.
class VXRichText
{
public:
    VXRichText() = default;
    virtual ~VXRichText() = default;
    VXRichText(const VXRichText&) = delete;
    VXRichText& operator=(const VXRichText&) = delete;

    // Appends the runs of the text; returns the number of runs in the list.
    u32 Parse(const char* text);
    // The run's face, "Courrier New" when it is empty (or the run does not exist).
    const char* GetRunFace(u16 index);
    u32 GetRunCount() const { return static_cast<u32>(m_runs.GetCount()); }
    // The run at an index, null outside the list.
    VXRichTextRun* GetRun(u32 index);

private:
    static void ApplyTag(const char* tag, size_t length, VXRichTextRun& run);

    TFOwningIndexedList<VXRichTextRun> m_runs;
};
