#include "common/trans_list.h"

#include <strings.h>

#include <cctype>
#include <filesystem>

#include "common/card_swipe.h"
#include "form/screen_templates.h"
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

std::string Masked(const std::string& value) {
    constexpr std::size_t kShown = 4;
    if (value.size() <= kShown) return "XXXX";
    return value.substr(0, value.size() - kShown) + "XXXX";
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
    if (!m_pPageSet) return;
    if (CDataFileSet* set = view->GetDataFileSet()) {
        m_fileSet.m_cIndustryKey = set->m_cIndustryKey, m_fileSet.m_cCreditKey = set->m_cCreditKey;
        m_fileSet.m_cDebitKey = set->m_cDebitKey, m_fileSet.m_cCheckKey = set->m_cCheckKey;
        m_fileSet.m_nConfigFlag = set->m_nConfigFlag;
    }
    int column = 0;
    InsertColumn(column++, S(kHeadingStatus), kFixedColumnWidth);
    InsertColumn(column++, S(kHeadingTransaction), kFixedColumnWidth);
    if (listKind == 0) InsertColumn(column++, S(kHeadingCardType), kFixedColumnWidth);
    for (const std::string& label : m_pPageSet->m_arrColumnLabels) {
        const std::string& key = m_pPageSet->m_mapColumnsByLabel[label];
        const std::string code = key.size() >= kShortestColumnKey ? key.substr(3, 3) : "";
        const int width = IsHiddenColumn(code) ? 0 : m_measure(label) + kLabelColumnPadding;
        InsertColumn(column++, label, width);
    }
    m_nColumnCount = column;
    RefreshFiles(true);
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
        default: m_arrFileNames.push_back(dir + Upper(base + "g.000")); break;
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
        while (ReadLine()) {
            m_strLastRequest.clear(), m_strLastAnswer.clear();
            m_row.Clear();
            if (!ParseRecord()) continue;
            AddRow();
            if (name == m_strNewestFile) m_strLastRequest = m_strRequest, m_strLastAnswer = m_strAnswer;
        }
        CloseFile();
    }
}

bool CTransListCtrl::OpenFile() {
    auto file = std::make_unique<std::ifstream>(win32::map_file_name(m_strFileName),
                                                std::ios::binary);
    if (!*file) return false;
    m_file = std::move(file);
    return true;
}

void CTransListCtrl::CloseFile() { m_file.reset(); }

bool CTransListCtrl::ReadLine() {
    m_strRequest.clear(), m_strAnswer.clear();
    if (!m_file) return false;
    m_nLinePos = m_file->tellg();
    return ReadRecordLine(*m_file, m_strRequest);
}

bool CTransListCtrl::ParseRecord() {
    const std::string code = StripQuotes(GetQuotedField(m_strRequest, 0), true);
    if (code.empty() || !m_pPageSet) return false;
    const auto name = m_pPageSet->m_mapNameByCode.find(code);
    if (name == m_pPageSet->m_mapNameByCode.end()) return false;
    m_row.m_str[3] = name->second;
    if (!m_file || !ReadRecordLine(*m_file, m_strAnswer)) return false;

    const std::string state = GetQuotedField(m_strAnswer, 3);
    switch (state.empty() ? '\0' : state[0]) {
        case 'A':
        case 'C':
            m_row.m_str[0] = S(kStatusApproved) + "  " + GetQuotedField(m_strAnswer, 0) + "  " +
                             GetQuotedField(m_strAnswer, 1);
            break;
        case 'D': m_row.m_str[0] = S(kStatusDeleted); break;
        case 'N': m_row.m_str[0] = S(kStatusDeclined); break;
        case 'R':
        case 'V': m_row.m_str[0] = S(kStatusVoided); break;
        default: m_row.m_str[0].clear(); break;
    }

    const int kind = m_fileSet.m_nListKind;
    std::string remainder;
    for (const std::string& label : m_pPageSet->m_arrColumnLabels) {
        const std::string& key = m_pPageSet->m_mapColumnsByLabel[label];
        const std::size_t at = key.find("_" + code);
        if (at == std::string::npos || key.size() < at + kFieldKeyLength) continue;
        const std::string fieldCode = key.substr(at + 3, 3);
        const std::string digits = key.substr(at + 6, 2);
        if (!std::isdigit(static_cast<unsigned char>(digits[0])) ||
            !std::isdigit(static_cast<unsigned char>(digits[1])))
            continue;
        const int index = std::stoi(digits);
        std::string value = index == kAppendFieldIndex
                                ? remainder
                                : StripQuotes(GetQuotedField(m_strRequest, index + 1), true);
        if (value.empty()) continue;
        if (kind == 2) {
            if (EqualNoCase(fieldCode, "ACT") || fieldCode.rfind("CH", 0) == 0) value = Masked(value);
        } else if (fieldCode == "EXP") {
            const std::string expiry = value.substr(0, 4);
            remainder = value.substr(std::min<std::size_t>(4, value.size()));
            remainder.erase(0, remainder.find_first_not_of(" \t\r\n"));
            value = expiry == "2222" || expiry.size() < 4 ? expiry
                                                          : expiry.substr(2, 2) + "/" + expiry.substr(0, 2);
        } else if (kind == 0 && fieldCode == "005") {
            if (value[0] == ';') continue;
            CCardTrackData card;
            card.m_strTrack1 = "%" + value.substr(0, value.find(';'));
            card.ParseTracks();
            value = card.GetName();
        } else if (kind == 0 && fieldCode == "ACT") {
            GetCardType(value, m_row.m_str[4]);
            value = Masked(value);
        } else if (fieldCode == "ACT") {
            // A debit list shows no full card number either.
            value = Masked(value);
        }
        m_row.m_mapCells[label] = value;
    }
    return true;
}

void CTransListCtrl::AddRow() {
    const int item = InsertItem(m_nRow, m_row.m_str[0]);
    if (item < 0) return;
    int column = 1;
    SetItemText(item, column++, m_row.m_str[3]);
    if (m_fileSet.m_nListKind == 0) SetItemText(item, column++, m_row.m_str[4]);
    if (m_pPageSet) {
        for (const std::string& label : m_pPageSet->m_arrColumnLabels) {
            const auto cell = m_row.m_mapCells.find(label);
            if (cell != m_row.m_mapCells.end()) SetItemText(item, column, cell->second);
            ++column;
        }
    }
    ++m_nRow;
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
