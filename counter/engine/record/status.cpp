#include "record/status.h"

#include "port/trace.h"

namespace zov {

void ShowStatusLine(const Str& label, const Str& text) {
    auto& g = G();
    Str l = label, t = text;
    std::int32_t mode = 2, row = 0, column = 0, hold = 0;
    std::int32_t show = (g.StatusShowFlag != 0 || g.EntryScreenFlag != 0) ? -1 : 0;
    TraceWrite(l, t, mode, row, column, show, hold);
}

void ShowStatus(const Str& text) {
    // Most lines go nowhere (the trace is off): the copies and the trace's own work are skipped.
    if (StatusLineSilent()) return;
    auto& g = G();
    // The title heads the trace once per library load, with the request that was running.
    if (!g.StatusTitle.empty() && g.StatusTitleShown == 0) {
        g.StatusTitleShown = -1;
        ShowStatusLine(g.TodayText + g.StatusTitle, g.WorkString);
    }
    ShowStatusLine(text, "");
}

}  // namespace zov
