#include "common/help_text.h"

#include <cstdint>

#include "shell/main_frame.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"
#include "win32/resource_module.h"

namespace station {
namespace {

std::int32_t Word32(const std::string& b, std::size_t at) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
        static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}
std::int16_t Word16(const std::string& b, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(
        static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8));
}

// Map 9001: -1, triples of 32-bit words (help id, long id, short id), -2.
int LookUp9001(const std::string& b, int helpId, int kind) {
    if (b.size() < 4 || Word32(b, 0) != -1) return 0;
    for (std::size_t at = 4; at + 12 <= b.size(); at += 12) {
        if (Word32(b, at) == -2) break;
        if (Word32(b, at) == helpId) return Word32(b, at + (kind == 1 ? 4 : 8));
    }
    return 0;
}

// Map 9000: 16-bit -1, 10-byte records (16-bit help id, 32-bit long id, 32-bit short id), -2.
int LookUp9000(const std::string& b, int helpId, int kind) {
    if (b.size() < 2 || Word16(b, 0) != -1) return 0;
    const std::int16_t wanted = static_cast<std::int16_t>(helpId);
    for (std::size_t at = 2; at + 2 <= b.size(); at += 10) {
        if (Word16(b, at) == -2 || at + 10 > b.size()) break;
        if (Word16(b, at) == wanted)
            return static_cast<std::int16_t>(Word32(b, at + (kind == 1 ? 2 : 6)) & 0xFFFF);
    }
    return 0;
}

}  // namespace

std::string GetResourceModuleName() { return kResourceModuleName; }

CHelpText::CHelpText(std::string moduleName, const CZOVgui32View* view)
    : moduleName_(std::move(moduleName)), view_(view) {}

std::string CHelpText::GetMessageText(int id) const {
    const win32::ResourceModule* m = win32::find_module(moduleName_);
    if (!m || id < 0) return {};
    auto raw = m->message(static_cast<unsigned>(id));
    if (!raw) return {};
    std::string text = win32::format_message_text(*raw);
    return text.size() > 4095 ? text.substr(0, 4095) : text;
}

int CHelpText::FindTextId(int helpId, int kind) const {
    int id = 0;
    if (const win32::ResourceModule* m = win32::find_module(moduleName_)) {
        if (auto map = m->data(9001)) id = LookUp9001(*map, helpId, kind);
        if (id == 0)
            if (auto map = m->data(9000)) id = LookUp9000(*map, helpId, kind);
    }
    if (id == 0) id = kind == 1 ? kNoHelpId : kNoTipId;
    return id;
}

std::string CHelpText::GetFirstLine(const std::string& text) {
    const auto lf = text.find('\n');
    if (lf == std::string::npos) return text;
    if (lf == 0) return {};
    return text.substr(0, lf - 1);
}

std::vector<std::string> CHelpText::SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string rest = text;
    while (!rest.empty()) {
        const auto lf = rest.find('\n');
        if (lf == std::string::npos) {
            lines.push_back(rest);
            break;
        }
        lines.push_back(GetFirstLine(rest));
        rest = rest.substr(lf + 1);
    }
    return lines;
}

int CHelpText::FindFieldCodeId(const std::string& code) const {
    for (int id = 30000; id <= 30310; ++id)
        if (GetFirstLine(GetMessageText(id)) == code) return id;
    return kNoTipId;
}

int CHelpText::FindTransactionDefId(const std::string& code) const {
    for (int id = 30500; id <= 30566; ++id)
        if (GetFirstLine(GetMessageText(id)) == code) return id;
    return kNoTipId;
}

int CHelpText::GetFieldHelpId(int controlId) const {
    return view_ ? FindFieldCodeId(view_->GetFieldLabel(controlId)) : kNoTipId;
}

int CHelpText::GetTransactionHelpId(int buttonId) const {
    return view_ ? FindTransactionDefId(view_->GetTransactionName(buttonId)) : kNoTipId;
}

int CHelpText::GetFixedHelpId(int controlId) const {
    return view_ ? view_->GetFixedHelpId(controlId) : kNoTipId;
}

int CHelpText::GetHelpIdForControl(int controlId) const {
    if (controlId >= 3200 && controlId <= 4199) {
        const int id = GetFieldHelpId(controlId);
        return id == kNoTipId ? GetFixedHelpId(controlId) : id;
    }
    if (controlId >= 3000 && controlId <= 3199) return GetTransactionHelpId(controlId);
    return controlId;
}

bool ShowHelpText(int helpId) {
    CZOVgui32App* app = TheApp();
    CZOVgui32View* view = app ? app->View() : nullptr;
    if (!view || !app->MainFrame()) return false;
    if (helpId == kEmptyHelpPane || !app->MainFrame()->Settings().m_bHelpPane)
        view->ShowHelpLines({});
    else
        view->ShowHelpLines(
            CHelpText::SplitLines(CHelpText(GetResourceModuleName(), view).GetHelpText(helpId)));
    return true;
}

TipDecision DecideToolTip(int controlId, bool enabled, bool toolTips, bool helpPane) {
    if (controlId == 0) return {};
    const bool field =
        (controlId >= 3200 && controlId <= 4199) || (controlId >= 5200 && controlId <= 9999);
    const bool button =
        (controlId >= 3000 && controlId <= 3199) || controlId == 5020 || controlId == 5021;
    if (field && !enabled) return {};
    if (button) return {false, helpPane};
    return {toolTips, helpPane};
}

std::string TipPopupText(const CHelpText& help, int controlId) {
    return CHelpText::GetFirstLine(help.GetTipText(help.GetHelpIdForControl(controlId)))
        .substr(0, 79);
}

}  // namespace station
