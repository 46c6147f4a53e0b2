#include "common/trans_list.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "common/card_swipe.h"
#include "common/screen_templates.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"
#include "win32/file_names.h"

namespace station {
namespace {

constexpr std::size_t kShortestColumnKey = 8, kFieldKeyLength = 8;  // "_C1ACT05"

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool IsHiddenColumn(const std::string& code) {
    return EqualNoCase(code, "APV") || code == "REF" || code.rfind("RF", 0) == 0;
}

}  // namespace

void CTransListCtrl::SetupColumns(int listKind, CZOVgui32View* view) {
    if (!view || listKind < 0 || listKind > 2) return;
    m_pView = view;
    DeleteAllItems();
    while (GetColumnCount() > 0) DeleteColumn(0);
    m_fileSet.m_nListKind = listKind;
    m_pPageSet = view->GetPageSet(listKind);
    codes_.clear();
    cardNames_.clear();
    const unsigned statuses[] = {kStatusApproved, kStatusDeleted, kStatusDeclined, kStatusVoided};
    for (int i = 0; i < 4; ++i) statusTexts_[i] = S(statuses[i]);
    if (!m_pPageSet) return;
    // Without a set the view has told the user already; reading files waits for the next refresh.
    CDataFileSet* set = view->GetDataFileSet();
    if (set) {
        m_fileSet.m_cIndustryKey = set->m_cIndustryKey, m_fileSet.m_cCreditKey = set->m_cCreditKey;
        m_fileSet.m_cDebitKey = set->m_cDebitKey, m_fileSet.m_cCheckKey = set->m_cCheckKey;
        m_fileSet.m_nConfigFlag = set->m_nConfigFlag;
    }
    int column = 0;
    // The fixed columns are at least as wide as their headings.
    auto fixed = [this](unsigned heading) {
        const std::string text = S(heading);
        return std::max(kFixedColumnWidth, m_measure(text) + kLabelColumnPadding);
    };
    InsertColumn(column++, S(kHeadingStatus), fixed(kHeadingStatus));
    InsertColumn(column++, S(kHeadingTransaction), fixed(kHeadingTransaction));
    if (listKind == 0) InsertColumn(column++, S(kHeadingCardType), fixed(kHeadingCardType));
    for (const std::string& label : m_pPageSet->m_arrColumnLabels) {
        const std::string& key = m_pPageSet->m_mapColumnsByLabel[label];
        const std::string code = key.size() >= kShortestColumnKey ? key.substr(3, 3) : "";
        const int width = IsHiddenColumn(code) ? 0 : m_measure(label) + kLabelColumnPadding;
        InsertColumn(column++, label, width);
    }
    m_nColumnCount = column;
    fieldsNeeded_ = 1;
    for (const auto& [label, key] : m_pPageSet->m_mapColumnsByLabel) {
        // Every key part "_", code, field code, two digits: its field follows the code field.
        for (std::size_t at = key.find('_'); at != std::string::npos; at = key.find('_', at + 1)) {
            if (key.size() < at + kFieldKeyLength) break;
            const char d0 = key[at + 6], d1 = key[at + 7];
            if (!std::isdigit(static_cast<unsigned char>(d0)) ||
                !std::isdigit(static_cast<unsigned char>(d1)))
                continue;
            const int index = (d0 - '0') * 10 + (d1 - '0');
            if (index != kAppendFieldIndex)
                fieldsNeeded_ = std::max(fieldsNeeded_, static_cast<std::size_t>(index) + 2);
        }
    }
    if (set) RefreshFiles(true);
}

void CTransListCtrl::RefreshFiles(bool force) {
    if (!m_pView) return;
    CDataFileSet* set = m_pView->GetDataFileSet();
    if (!set) return;
    bool changed = false;
    if (m_fileSet.m_bMultiUser != set->m_bMultiUser)
        m_fileSet.m_bMultiUser = set->m_bMultiUser, changed = true;
    if (m_fileSet.m_bTrainingMode != set->m_bTrainingMode)
        m_fileSet.m_bTrainingMode = set->m_bTrainingMode, changed = true;
    if (!EqualNoCase(m_fileSet.m_strDataDir, set->m_strDataDir))
        m_fileSet.m_strDataDir = set->m_strDataDir, changed = true;
    if (m_fileSet.m_strBatchLetters != set->m_strBatchLetters)
        m_fileSet.m_strBatchLetters = set->m_strBatchLetters, changed = true;
    if (!changed && !force) return;
    m_arrFileNames.clear();
    const std::string& dir = m_fileSet.m_strDataDir;
    if (dir.empty()) return;
    const std::string base = S(m_fileSet.m_bTrainingMode ? kTrainingBaseName : kBaseName);
    switch (m_fileSet.m_nListKind) {
        case 0:
            for (char letter : m_fileSet.m_strBatchLetters)
                m_arrFileNames.push_back(dir + Upper(base + letter + ".000"));
            break;
        case 1:
            m_arrFileNames.push_back(dir + Upper(base + "c.000"));
            m_arrFileNames.push_back(dir + Upper(base + "d.000"));
            break;
        default:
            m_arrFileNames.push_back(dir + Upper(base + "g.000"));
            break;
    }
    ReloadRows();
}

void CTransListCtrl::ReloadRows() {
    namespace fs = std::filesystem;
    ++reloads_;
    DeleteAllItems();
    m_strNewestFile.clear();
    if (m_fileSet.m_nListKind != 2) {
        if (m_arrFileNames.size() == 1) {
            m_strNewestFile = m_arrFileNames[0];
        } else {
            fs::file_time_type newest{};
            for (const std::string& name : m_arrFileNames) {
                std::error_code ec;
                const auto t = fs::last_write_time(win32::map_file_name(name), ec);
                if (ec) continue;
                if (m_strNewestFile.empty() || t > newest) newest = t, m_strNewestFile = name;
            }
        }
    }
    m_nRow = 0;
    m_strLastRequest.clear(), m_strLastAnswer.clear();
    for (const std::string& name : m_arrFileNames) {
        m_strFileName = name;
        if (!OpenFile()) continue;
        const bool newest = name == m_strNewestFile;
        while (ReadLine()) {
            m_strLastRequest.clear(), m_strLastAnswer.clear();
            // The row buffer is emptied in place: its cells keep their room between records.
            for (std::string& text : m_row.m_str) text.clear();
            if (!ParseRecord()) continue;
            AddRow();
            // The lines are read afresh for the next record, so they can be handed over whole.
            if (newest)
                std::swap(m_strLastRequest, m_strRequest), std::swap(m_strLastAnswer, m_strAnswer);
        }
        CloseFile();
    }
}

bool CTransListCtrl::OpenFile() {
    if (!m_file.Open(win32::map_file_name(m_strFileName))) return false;
    m_nFileOffset = 0;
    return true;
}

void CTransListCtrl::CloseFile() { m_file.Close(); }

bool CTransListCtrl::ReadLine() {
    m_strRequest.clear(), m_strAnswer.clear();
    if (!m_file.IsOpen()) return false;
    m_nLinePos = m_nFileOffset;
    std::size_t consumed = 0;
    if (!m_file.ReadLine(m_strRequest, &consumed)) return false;
    m_nFileOffset += static_cast<std::streamoff>(consumed);
    return true;
}

const CTransListCtrl::CodeEntry* CTransListCtrl::EntryFor(const std::string& code) {
    for (const CodeEntry& e : codes_)
        if (e.code == code) return &e;
    CodeEntry& entry = codes_.size() < kMaxCodes ? codes_.emplace_back() : uncached_;
    entry.code = code;
    const auto name = m_pPageSet->m_mapNameByCode.find(code);
    entry.listed = name != m_pPageSet->m_mapNameByCode.end();
    entry.name = entry.listed ? name->second : std::string();
    entry.plan.clear();
    if (entry.listed) Plan(entry);
    return &entry;
}

void CTransListCtrl::Plan(CodeEntry& entry) {
    const std::string& code = entry.code;
    std::vector<CellPlan>& plan = entry.plan;
    const int kind = m_fileSet.m_nListKind;
    const auto& labels = m_pPageSet->m_arrColumnLabels;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::string& key = m_pPageSet->m_mapColumnsByLabel[labels[i]];
        const std::size_t at = key.find("_" + code);
        if (at == std::string::npos || key.size() < at + kFieldKeyLength) continue;
        const std::string fieldCode = key.substr(at + 3, 3);
        const char d0 = key[at + 6], d1 = key[at + 7];
        if (!std::isdigit(static_cast<unsigned char>(d0)) ||
            !std::isdigit(static_cast<unsigned char>(d1)))
            continue;
        CellKind cell = CellKind::Plain;
        if (kind == 2) {
            if (EqualNoCase(fieldCode, "ACT") || fieldCode.rfind("CH", 0) == 0)
                cell = CellKind::Masked;
        } else if (fieldCode == "EXP") {
            cell = CellKind::Expiry;
        } else if (kind == 0 && fieldCode == "005") {
            cell = CellKind::Swipe;
        } else if (kind == 0 && fieldCode == "ACT") {
            cell = CellKind::Account;
        } else if (fieldCode == "ACT") {
            // A debit list shows no full card number either.
            cell = CellKind::Masked;
        }
        plan.push_back({i, (d0 - '0') * 10 + (d1 - '0'), cell});
    }
}

bool CTransListCtrl::ParseRecord() {
    if (!m_pPageSet) return false;
    // One walk takes every field that any transaction's columns read.
    SplitQuotedFields(m_strRequest, fields_, fieldsNeeded_);
    code_.assign(StripQuotesView(fields_[0], true));
    if (code_.empty()) return false;
    const CodeEntry* entry = EntryFor(code_);
    if (!entry->listed) return false;
    m_row.m_str[3] = entry->name;
    std::size_t consumed = 0;
    if (!m_file.ReadLine(m_strAnswer, &consumed)) return false;
    m_nFileOffset += static_cast<std::streamoff>(consumed);

    SplitQuotedFields(m_strAnswer, answerFields_, 4);
    auto answer = [&](std::size_t n) {
        return n < answerFields_.size() ? answerFields_[n] : std::string_view();
    };
    const std::string_view state = answer(3);
    std::string& status = m_row.m_str[0];
    switch (state.empty() ? '\0' : state[0]) {
        case 'A':
        case 'C':
            status.assign(statusTexts_[0])
                .append("  ")
                .append(answer(0))
                .append("  ")
                .append(answer(1));
            break;
        case 'D':
            status = statusTexts_[1];
            break;
        case 'N':
            status = statusTexts_[2];
            break;
        case 'R':
        case 'V':
            status = statusTexts_[3];
            break;
        default:
            status.clear();
            break;
    }

    m_row.m_arrCells.resize(m_pPageSet->m_arrColumnLabels.size());
    for (std::string& cell : m_row.m_arrCells) cell.clear();
    remainder_.clear();
    for (const CellPlan& plan : entry->plan) {
        const std::size_t field = static_cast<std::size_t>(plan.fieldIndex) + 1;
        const std::string_view value =
            plan.fieldIndex == kAppendFieldIndex ? std::string_view(remainder_)
            : field < fields_.size()             ? StripQuotesView(fields_[field], true)
                                                 : std::string_view();
        if (value.empty()) continue;
        std::string& cell = m_row.m_arrCells[plan.label];
        switch (plan.kind) {
            case CellKind::Account: {
                unsigned nameId = 0;
                CardTypeCode(value, nameId);
                m_row.m_str[4] = CardTypeName(nameId);
                [[fallthrough]];
            }
            case CellKind::Masked:
                // All but the last four characters, then four X.
                if (value.size() > 4) cell.assign(value.substr(0, value.size() - 4));
                cell.append("XXXX");
                break;
            case CellKind::Expiry: {
                const std::string_view expiry = value.substr(0, 4);
                std::string_view rest = value.substr(expiry.size());
                while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
                    rest.remove_prefix(1);
                if (expiry == "2222" || expiry.size() < 4)
                    cell.assign(expiry);
                else
                    cell.assign(expiry.substr(2, 2)).append("/").append(expiry.substr(0, 2));
                remainder_.assign(rest);
                break;
            }
            case CellKind::Swipe:
                if (value[0] == ';') break;
                card_.m_strTrack1.assign("%").append(value.substr(0, value.find(';')));
                card_.m_strTrack2.clear();
                card_.ParseTracks();
                cell.assign(card_.GetName());
                break;
            case CellKind::Plain:
                cell.assign(value);
                break;
        }
    }
    return true;
}

const std::string& CTransListCtrl::CardTypeName(unsigned nameId) {
    for (const auto& [id, name] : cardNames_)
        if (id == nameId) return name;
    return cardNames_.emplace_back(nameId, nameId ? S(nameId) : std::string()).second;
}

void CTransListCtrl::AddRow() {
    rowCells_.clear();
    rowCells_.push_back(m_row.m_str[0]);
    rowCells_.push_back(m_row.m_str[3]);
    if (m_fileSet.m_nListKind == 0) rowCells_.push_back(m_row.m_str[4]);
    for (const std::string& cell : m_row.m_arrCells) rowCells_.push_back(cell);
    if (InsertItem(m_nRow, rowCells_) >= 0) ++m_nRow;
}

void CTransListCtrl::OnOutOfMemory() {
    StationMessageBox("Too many transactions in the data file. Transactions List is out of memory.",
                      win32::kMbOk | win32::kMbIconWarning);
    CloseFile();
}

void CTransListCtrl::OnDoubleClick() {
    if (!m_pView || m_fileSet.m_nListKind != 0 || !m_pPageSet) return;
    if (m_pView->OffLineMode() &&
        ShowMessage(kOffLinePickQuestion, win32::kMbOkCancel | win32::kMbIconWarning) !=
            win32::kIdOk)
        return;
    m_picked.Clear();
    const int item = GetFocusedItem();
    if (item < 0) return;
    m_picked.m_strColumn0 = GetItemText(item, 0);
    m_picked.m_strColumn1 = GetItemText(item, 1);
    const auto def = m_pPageSet->m_mapPageByName.find(m_picked.m_strColumn1);
    if (def == m_pPageSet->m_mapPageByName.end()) return;
    m_picked.m_pTransaction = def->second;
    m_picked.m_strColumn2 = GetItemText(item, 2);
    int column = 3;
    for (const std::string& label : m_pPageSet->m_arrColumnLabels) {
        const std::string cell = StripQuotes(GetItemText(item, column++), true);
        if (!cell.empty()) m_picked.m_mapCells[label] = cell;
    }
    m_pView->OpenBatchReview(m_picked);
}

}  // namespace station
