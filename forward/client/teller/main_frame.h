#pragma once
// The teller's frame without a toolkit: which types are offered, where their bar buttons go,
// which menu commands go away, the title and the frame's size.
#include <optional>
#include <string>
#include <vector>

#include "teller_fields.h"
#include "teller_options.h"

namespace teller {

inline constexpr char kBaseTitle[] = "Tessaro Client";
inline constexpr int kConnectButton = 1005;

struct BarButton {
    TxType type;
    int id;
    int y;
};

class CMainFrame {
  public:
    explicit CMainFrame(CTellerOptions& options) : options_(options) {}

    // Imports the legacy options when needed, then reads the frame's own.
    void ReadOptions();
    // The enabled types' buttons stacked from y = 5, in index order.
    std::vector<BarButton> PlaceButtons(int buttonHeight) const;
    std::vector<int> DeletedMenuCommands() const;
    // The type opened at start (Open Transaction on and a type of exactly that name).
    std::optional<TxType> StartType() const;
    std::optional<TxType> FirstEnabled() const;
    bool Enabled(TxType type) const { return enabled_[static_cast<int>(type)]; }
    std::string Title(std::optional<TxType> open) const;
    int FrameWidth(int outerFrameWidth) const { return outerFrameWidth + 110 - (m_bBarShown ? 0 : 75); }
    static int FrameHeight(int outerFrameHeight) { return outerFrameHeight + 50; }
    void ToggleBar() { m_bBarShown = !m_bBarShown; }

    bool m_bOpenTransaction = false, m_bAutomaticResize = false, m_bDisplayToolbar = true;
    std::string m_strDefaultType;
    bool m_bBarShown = true;

  private:
    CTellerOptions& options_;
    bool enabled_[kTypeCount] = {};
};

}  // namespace teller
