#pragma once
// Tip and help texts of the station's controls and commands: the resource library's message
// table and its two help id maps.
#include <string>
#include <vector>

namespace station {

class CZOVgui32View;

inline constexpr int kNoTipId = 17207, kNoHelpId = 27204, kEmptyHelpPane = 32222;

std::string GetResourceModuleName();

class CHelpText {
  public:
    // Binds to the loaded module of that name; the view answers the run-time controls' codes.
    explicit CHelpText(std::string moduleName = GetResourceModuleName(),
                       const CZOVgui32View* view = nullptr);

    std::string GetMessageText(int id) const;
    // kind 1 the long text, 2 the short text.
    int FindTextId(int helpId, int kind) const;
    std::string GetTipText(int helpId) const { return GetMessageText(FindTextId(helpId, 2)); }
    std::string GetHelpText(int helpId) const { return GetMessageText(FindTextId(helpId, 1)); }
    static std::vector<std::string> SplitLines(const std::string& text);
    static std::string GetFirstLine(const std::string& text);
    int FindFieldCodeId(const std::string& code) const;
    int FindTransactionDefId(const std::string& code) const;
    static int MapPageTipId(int tool) { return tool == 1 ? 5021 : 5020; }
    static int GetMenuHelpId(int commandId) { return commandId; }
    int GetFieldHelpId(int controlId) const;
    int GetTransactionHelpId(int buttonId) const;
    int GetFixedHelpId(int controlId) const;
    int GetHelpIdForControl(int controlId) const;

  private:
    std::string moduleName_;
    const CZOVgui32View* view_;
};

// The main view's help pane shows the long text of the help id (user message 1227): only while
// the help-pane switch is on; help id 32222, or the switch off, empties it. False when there is
// no view.
bool ShowHelpText(int helpId);

// What the pointer over a control shows, by the two switches of the main frame.
struct TipDecision {
    bool showTip = false;   // a popup with the short text
    bool showHelp = false;  // the long text in the help pane
};
// The tool's control id, whether the control is enabled, and the two switches.
TipDecision DecideToolTip(int controlId, bool enabled, bool toolTips, bool helpPane);
// The popup's text: the first line of the short text, cut to 79 characters.
std::string TipPopupText(const CHelpText& help, int controlId);

}  // namespace station
