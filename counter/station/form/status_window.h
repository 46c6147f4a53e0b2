#pragma once
// The form's status window: the industry line, the caption, two mode lines, the clock and the
// message log in which every submission writes its progress and result. The wx window paints
// what this holds.
#include <functional>
#include <string>

namespace station {

inline constexpr unsigned kApprovedText = 11258, kDeclinedText = 11259, kReferenceText = 11262,
                          kAvsText = 11858, kUnknownIndustryText = 13002;
inline constexpr int kStatusTemplateId = 5022, kStatusLogId = 5361, kStatusClockTimer = 100,
                     kClockTimerMs = 1000;
// Sans face of the clock line, and its height in pixels.
inline constexpr int kClockFontHeight = 13;

class CStatusDlg {
  public:
    // Line 1 by the form's industry key.
    static unsigned IndustryTextId(char industry);
    // The explanation of an AVS letter; 0 when the letter has none.
    static unsigned AvsTextId(char letter);

    void OnInitDialog();
    void SetModeText(char industry);
    void SetCaption(const std::string& text);
    void SetModeLines(const std::string& line3, const std::string& line4);
    void AddMessage(const std::string& text);
    void ClearMessages();
    void ShowStatus(bool show);
    void Redraw();
    void ReshowWindow();
    // For an answer starting with 'Y' or 'Q'; avsDisplay is the station's AVS display setting.
    void ShowApprovalText(const std::string& answer, std::string& approval, std::string& reference,
                          bool avsDisplay);
    void ShowApprovalText(const std::string& answer, std::string& approval, std::string& reference);
    bool IsLastResultApproved() const;
    // The clock's tick: repaint request of the view, and the frame's per-minute check in seconds
    // 0 and 1 unless the station is a multi-user client.
    void OnTimer(int second, bool multiUserClient, bool& viewRepaintRequest,
                 const std::function<void()>& repaintPage, const std::function<void()>& post1124);

    // The clock's texts at that time ("hh:mm:ss tt", "dddd, MMMM dd, yyyy").
    std::string TimeText() const;
    std::string DateText() const;

    int m_bHidden = 0;
    std::string m_strDateFormat, m_strTimeFormat;
    std::string m_strLine1, m_strCaption, m_strLine3, m_strLine4;
    std::string m_strLog;
    int redraws = 0;
    // The window redraws on this.
    std::function<void()> onChanged;

  private:
    void Changed() {
        if (onChanged) onChanged();
    }
};

// The notify callback of submitted requests: the active view's log shows the text alone; -1.
int32_t EngineStatusCallback(const char* text);

}  // namespace station
