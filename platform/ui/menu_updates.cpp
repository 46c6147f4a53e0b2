#include "ui/menu_updates.h"

namespace ui {

void BindMenuUpdates(wxEvtHandler& frame, int first, int last,
                     std::function<CommandUpdate(int command)> state) {
    frame.Bind(
        wxEVT_UPDATE_UI,
        [state = std::move(state)](wxUpdateUIEvent& event) {
            const CommandUpdate u = state(event.GetId());
            event.Enable(u.enabled);
            if (event.IsCheckable()) event.Check(u.checked);
        },
        first, last);
}

}  // namespace ui
