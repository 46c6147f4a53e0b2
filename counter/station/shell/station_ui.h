#pragma once
// What the shell's logic asks of the windows: the frame's status bar, cursor, message pump and
// menu. The wx frame implements it; tests use the recording one.
#include <map>
#include <string>
#include <vector>

namespace station {

// A page of help beside the help file's own, such as the help of one field.
struct HelpPage {
    std::string key;  // names the page: fit for a file name
    std::string title;
    std::vector<std::string> lines;
};

// One item of a popup menu: the command it sends and its text.
struct PopupItem {
    int commandId = 0;
    std::string text;
    bool operator==(const PopupItem&) const = default;
};

class StationUi {
  public:
    virtual ~StationUi() = default;
    // Status pane 0, repainted at once.
    virtual void SetStatusPane(const std::string& text) = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // Dispatches pending window messages for that long.
    virtual void PumpMessagesFor(int ms) = 0;
    // The command's text in the frame's menu, empty when it has none.
    virtual std::string MenuText(int commandId) const = 0;
    virtual void MinimizeFrame() = 0;
    virtual void RestoreFrame() = 0;
    // Closes the frame window (after the settings are saved).
    virtual void CloseFrame() = 0;
    // The system's print setup for a queue; false on Cancel.
    virtual bool ChooseQueue(std::string& queue) = 0;
    // The frame window takes no input while disabled (a print job runs).
    virtual void EnableFrame(bool enabled) = 0;
    // The help file in the program's own help window, at its contents or at the page; false
    // with the reason when unreadable.
    virtual bool ShowHelpFile(const std::string& path, std::string& why, const HelpPage* page) = 0;
    // The indicator pane shows the cell of that state (0 off, 1 on, 2 done).
    virtual void DrawStatusIndicator(int state) = 0;
    // A popup menu at the view's top-left corner, 5 pixels above it; the chosen item's command
    // comes back through the frame's command gate.
    virtual void ShowPopupMenu(const std::vector<PopupItem>& entries) = 0;
};

// Keeps the frame disabled for its scope; none: nothing to disable.
class FrameDisabled {
  public:
    explicit FrameDisabled(StationUi* ui) : ui_(ui) {
        if (ui_) ui_->EnableFrame(false);
    }
    ~FrameDisabled() {
        if (ui_) ui_->EnableFrame(true);
    }
    FrameDisabled(const FrameDisabled&) = delete;
    FrameDisabled& operator=(const FrameDisabled&) = delete;

  private:
    StationUi* ui_;
};

// A frame without windows: remembers what it was asked to show.
class RecordingUi : public StationUi {
  public:
    void SetStatusPane(const std::string& text) override { panes.push_back(text); }
    void BeginWaitCursor() override { ++waitDepth; }
    void EndWaitCursor() override { --waitDepth; }
    void PumpMessagesFor(int) override {}
    std::string MenuText(int commandId) const override;
    void MinimizeFrame() override { minimized = true; }
    void RestoreFrame() override { minimized = false; }
    void CloseFrame() override { closed = true; }
    bool ChooseQueue(std::string& queue) override;
    void EnableFrame(bool enabled) override {
        frameEnabled = enabled;
        if (!enabled) ++frameDisabled;
    }
    bool ShowHelpFile(const std::string& path, std::string& why, const HelpPage* page) override;
    void DrawStatusIndicator(int state) override { indicators.push_back(state); }
    void ShowPopupMenu(const std::vector<PopupItem>& entries) override {
        popups.push_back(entries);
    }

    std::vector<std::string> panes;
    std::vector<int> indicators;                 // the states drawn
    std::vector<std::vector<PopupItem>> popups;  // the menus shown
    bool frameEnabled = true;
    int frameDisabled = 0;  // times the frame was disabled
    int waitDepth = 0;
    bool minimized = false, closed = false;
    std::string chosenQueue;  // empty: Cancel
    std::map<int, std::string> menuTexts;
    std::vector<std::string> helpFiles;  // the readable ones shown
    std::vector<std::string> helpPages;  // their pages' keys, empty for the contents
};

}  // namespace station
