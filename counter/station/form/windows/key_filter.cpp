#include "form/windows/key_filter.h"

#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <memory>

#include "form/splash.h"

namespace station {
namespace {

constexpr unsigned kKeyDown = 0x0100, kSysKeyDown = 0x0104, kLeftDown = 0x0201, kRightDown = 0x0204,
                   kMiddleDown = 0x0207;

std::unique_ptr<StationKeyFilter>& FilterSlot() {
    static std::unique_ptr<StationKeyFilter> filter;
    return filter;
}

std::uint32_t VirtualKeyOf(int code) {
    switch (code) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            return kVkReturn;
        case WXK_SHIFT:
            return kVkShift;
        default:
            return code >= 'a' && code <= 'z' ? static_cast<std::uint32_t>(code - 'a' + 'A')
                                              : static_cast<std::uint32_t>(code);
    }
}

}  // namespace

StationKeyFilter::StationKeyFilter() { wxEvtHandler::AddFilter(this); }

StationKeyFilter::~StationKeyFilter() { wxEvtHandler::RemoveFilter(this); }

WedgeKey StationKeyFilter::KeyOf(const wxKeyEvent& event, bool released) {
    WedgeKey key;
    key.virtualKey = VirtualKeyOf(event.GetKeyCode());
    key.keyData = released ? 1u | kKeyReleased : 1u;
    const wxChar typed = event.GetUnicodeKey();
    key.character = !released && typed != WXK_NONE && typed >= 32 && typed <= 126
                        ? static_cast<std::uint32_t>(typed)
                        : 0u;
    if (auto* edit = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus())) {
        long from = 0, to = 0;
        edit->GetSelection(&from, &to);
        key.focus = {static_cast<std::uint32_t>(edit->GetId()), static_cast<std::uint32_t>(from),
                     static_cast<std::uint32_t>(to), edit->GetParent()};
    }
    return key;
}

int StationKeyFilter::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    unsigned press = 0;
    if (type == wxEVT_KEY_DOWN)
        press = static_cast<wxKeyEvent&>(event).AltDown() ? kSysKeyDown : kKeyDown;
    else if (type == wxEVT_LEFT_DOWN)
        press = kLeftDown;
    else if (type == wxEVT_RIGHT_DOWN)
        press = kRightDown;
    else if (type == wxEVT_MIDDLE_DOWN)
        press = kMiddleDown;
    if (press && CSplashWindow::HideOnInput(press, [] {
            if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr) top->Refresh();
        }))
        return Event_Processed;
    // A key press reaches the capture with the character it types; its key-down goes on, so
    // that the toolkit makes that character.
    if (type == wxEVT_CHAR)
        return KeyboardHookProc(0, KeyOf(static_cast<wxKeyEvent&>(event), false)) ? Event_Processed
                                                                                  : Event_Skip;
    if (type == wxEVT_KEY_UP)
        return KeyboardHookProc(0, KeyOf(static_cast<wxKeyEvent&>(event), true)) ? Event_Processed
                                                                                 : Event_Skip;
    return Event_Skip;
}

bool InstallStationKeyFilter() {
    return InstallKeyboardHook([] {
        if (!FilterSlot()) FilterSlot() = std::make_unique<StationKeyFilter>();
        return true;
    });
}

void RemoveStationKeyFilter() { FilterSlot().reset(); }

}  // namespace station
