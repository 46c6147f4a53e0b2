#pragma once
// The UI thread's key filter: every key and mouse-button press of the program passes here
// before it reaches its window. A press while the splash window is up only hides it; keys then
// go to the transaction form's wedge capture, which may swallow them.
#include <wx/event.h>
#include <wx/eventfilter.h>

#include "form/card_swipe_input.h"

namespace station {

class StationKeyFilter : public wxEventFilter {
  public:
    StationKeyFilter();
    ~StationKeyFilter() override;
    StationKeyFilter(const StationKeyFilter&) = delete;
    StationKeyFilter& operator=(const StationKeyFilter&) = delete;
    int FilterEvent(wxEvent& event) override;

    // The key as the capture sees it: the typed character from a character event, the release
    // from a key-up event, and the focused edit with its selection.
    static WedgeKey KeyOf(const wxKeyEvent& event, bool released);
};

// Installs the program's one key filter (message 11264 when there is no transaction form).
bool InstallStationKeyFilter();
void RemoveStationKeyFilter();

}  // namespace station
