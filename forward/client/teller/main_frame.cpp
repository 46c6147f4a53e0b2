#include "main_frame.h"

namespace teller {

void CMainFrame::ReadOptions() {
    options_.ImportIfNeeded();
    m_bOpenTransaction = options_.GetOpenTransaction();
    m_bAutomaticResize = options_.GetAutomaticResize();
    m_strDefaultType = options_.GetDefaultTransactionType();
    m_bDisplayToolbar = options_.GetDisplayToolbar();
    m_bBarShown = m_bDisplayToolbar;
    for (int t = 0; t < kTypeCount; ++t) enabled_[t] = options_.GetTypeEnabled(static_cast<TxType>(t));
}

std::vector<BarButton> CMainFrame::PlaceButtons(int buttonHeight) const {
    std::vector<BarButton> buttons;
    for (int t = 0; t < kTypeCount; ++t) {
        if (!enabled_[t]) continue;
        const int i = static_cast<int>(buttons.size());
        buttons.push_back({static_cast<TxType>(t), Type(static_cast<TxType>(t)).button,
                           5 + i * (buttonHeight + 5)});
    }
    return buttons;
}

std::vector<int> CMainFrame::DeletedMenuCommands() const {
    std::vector<int> commands;
    for (int t = 0; t < kTypeCount; ++t)
        if (!enabled_[t]) commands.push_back(Type(static_cast<TxType>(t)).command);
    return commands;
}

std::optional<TxType> CMainFrame::StartType() const {
    if (!m_bOpenTransaction) return std::nullopt;
    for (int t = 0; t < kTypeCount; ++t)
        if (m_strDefaultType == Type(static_cast<TxType>(t)).name) return static_cast<TxType>(t);
    return std::nullopt;
}

std::optional<TxType> CMainFrame::FirstEnabled() const {
    for (int t = 0; t < kTypeCount; ++t)
        if (enabled_[t]) return static_cast<TxType>(t);
    return std::nullopt;
}

std::string CMainFrame::Title(std::optional<TxType> open) const {
    return open ? std::string(kBaseTitle) + " - " + Type(*open).name : std::string(kBaseTitle);
}

}  // namespace teller
