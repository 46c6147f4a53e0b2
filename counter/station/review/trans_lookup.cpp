#include "review/trans_lookup.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "common/screen_templates.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"
#include "win32/file_names.h"

namespace station {
namespace {

constexpr unsigned kColumnFile = 11577;
constexpr unsigned kBaseName = 15000, kTrainingBaseName = 15001;
constexpr unsigned kDateFormatMdy = 11399, kDateFormatYmd = 11400;

void Split(const std::string& line, std::vector<std::string>& out) {
    std::vector<std::string_view> views;
    SplitQuotedFields(line, views);
    out.assign(views.begin(), views.end());
}
int Number(const std::string& text, std::size_t at, std::size_t n) {
    if (at + n > text.size()) return -1;
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

long CalendarDay::Number() const {
    // Days from civil (proleptic Gregorian).
    const int y = year - (month <= 2);
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153L * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

// One history record: the transaction line and the result line.
struct CTransLookupDlg::Record2 {
    long position = 0;
    std::string first, second, code, name, account, swipe;
    std::vector<std::string_view> fields, result;  // into the two lines
    long keyNumber = 0;
};

CTransLookupDlg::CTransLookupDlg(CZOVgui32View* view)
    : CRecordSearch(view, lookup_id::kFind, lookup_id::kNext) {
    m_fileSet.m_nListKind = -1;
}

int CTransLookupDlg::DateFormat() const {
    const CZOVgui32App* app = TheApp();
    const int f = app ? app->m_nDateFormat : 0;
    return f == 1 || f == 2 ? f : 0;
}

std::string CTransLookupDlg::FormatDay(const CalendarDay& d) const {
    switch (DateFormat()) {
        case 1:
            return SFormat(kDateFormatMdy, {d.day, d.month, d.year});
        case 2:
            return SFormat(kDateFormatYmd, {d.year, d.month, d.day});
        default:
            return SFormat(kDateFormatMdy, {d.month, d.day, d.year});
    }
}

bool CTransLookupDlg::ReadDay(const std::string& text, CalendarDay& d) const {
    const std::size_t n = text.size();
    if (n < 8) return false;
    switch (DateFormat()) {
        case 1:
            d = {Number(text, n - 4, 4), Number(text, 3, 2), Number(text, 0, 2)};
            break;
        case 2:
            d = {Number(text, 0, 4), Number(text, 5, 2), Number(text, n - 2, 2)};
            break;
        default:
            d = {Number(text, n - 4, 4), Number(text, 0, 2), Number(text, 3, 2)};
            break;
    }
    return d.year > 0 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31;
}

bool CTransLookupDlg::ShowLookup(bool show) {
    return ShowSearch(show, [this] {
        if (IsEnabled(lookup_id::kNext)) FindNext();
    });
}

bool CTransLookupDlg::SyncDataFileSet() {
    bool clear = false;
    const CDataFileSet* set = TakeFileSet(clear);
    if (!set) return false;
    if (TakeDataFiles(*set, false)) clear = true;
    const win32::clock::LocalDateTime now = win32::clock::local_now();
    if (now.year != m_now.year || now.month != m_now.month || m_arrMonths.empty()) {
        m_now = now;
        m_limit = now.month == 12 ? CalendarDay{now.year - 9, 1, 1}
                                  : CalendarDay{now.year - 10, now.month + 1, 1};
        clear = true;
    }
    if (clear) ClearResults();
    if (clear || m_arrFileNames.empty()) {
        if (m_fileSet.m_strDataDir.empty()) return false;
        m_arrMonths.clear(), m_arrFileNames.clear();
        m_arrMonths.reserve(120), m_arrFileNames.reserve(1200);
        m_strPathPrefix = LowerText(m_fileSet.m_strDataDir +
                                    S(m_fileSet.m_bTrainingMode ? kTrainingBaseName : kBaseName));
        for (int y = m_limit.year, m = m_limit.month;
             y < m_now.year || (y == m_now.year && m <= m_now.month);) {
            m_arrMonths.push_back(TwoDigits(m) + "-01-" + std::to_string(y));
            const std::string suffix = "." + std::to_string(y % 10) + TwoDigits(m);
            for (char letter : m_strCardLetters) m_arrFileNames.push_back(letter + suffix);
            if (++m > 12) m = 1, ++y;
        }
    }
    return true;
}

void CTransLookupDlg::RebuildForListKind(int listKind) {
    if (BeginRebuild(listKind)) {
        if (listKind == 0) {
            int c = 0;
            for (const std::string& title :
                 {S(kColumnState), std::string("Date"), std::string("Time"), S(kColumnName),
                  S(kColumnCardType)})
                m_list.InsertColumn(c++, title, 60);
            c = InsertLabelColumns(c, 8);
            m_list.InsertColumn(c, S(kColumnFile), 0);
            m_nColumnCount = c + 1;
            ResetFieldCodes(*m_pPageSet, m_criteria, m_strClerkLabel, m_strCommentLabel);
        }
    }
    for (bool* b : {&m_criteria.card4, &m_criteria.card5, &m_criteria.card37, &m_criteria.card6,
                    &m_criteria.card38, &m_criteria.cardOther})
        *b = listKind == 0;
    for (int id : {lookup_id::kCard4, lookup_id::kCard5, lookup_id::kCard37, lookup_id::kCard6,
                   lookup_id::kCard38, lookup_id::kCardOther})
        Enable(id, listKind == 0);
    const win32::clock::LocalDateTime now = win32::clock::local_now();
    m_strStartDate = m_strEndDate = FormatDay({now.year, now.month, now.day});
    m_nRecordPos = 0;
    m_nFocusId = lookup_id::kFind;
    DisableActions();
}

bool CTransLookupDlg::IsFileMonthInRange(std::size_t monthIndex) const {
    if (monthIndex >= m_arrMonths.size()) return false;
    const std::string& text = m_arrMonths[monthIndex];
    const int month = Number(text, 0, 2), year = Number(text, text.size() - 4, 4);
    const int at = year * 12 + month - 1;
    return at >= m_start.year * 12 + m_start.month - 1 - 2 &&
           at <= m_end.year * 12 + m_end.month - 1;
}

bool CTransLookupDlg::ValidateCriteria() {
    const CalendarDay today{m_now.year, m_now.month, m_now.day};
    const std::string limit = FormatDay(m_limit);
    auto check = [&](const std::string& text, const char* which, int focus, CalendarDay& day) {
        const bool read = ReadDay(text, day);
        if (read && day.Number() > today.Number()) {
            StationMessageBox(std::string(which) + " date cannot exceed current date !");
            m_nFocusId = focus;
            return false;
        }
        if (!read || day.Number() < m_limit.Number()) {
            StationMessageBox(std::string(which) + " date cannot be less than " + limit + " !");
            m_nFocusId = focus;
            return false;
        }
        return true;
    };
    CalendarDay start, end;
    if (!check(m_strStartDate, "Start", lookup_id::kStartDate, start)) return false;
    if (!check(m_strEndDate, "End", lookup_id::kEndDate, end)) return false;
    if (start.Number() > end.Number()) {
        StationMessageBox("Start date cannot exceed end date !");
        m_nFocusId = lookup_id::kStartDate;
        return false;
    }
    m_start = start, m_end = end;
    return true;
}

void CTransLookupDlg::ClearCriteria() {
    m_criteria.clerk.clear(), m_criteria.comment.clear(), m_criteria.account.clear();
    m_criteria.expiry.clear(), m_criteria.amount.clear(), m_criteria.name.clear();
    m_strType = m_arrTypes.empty() ? std::string() : m_arrTypes[0];
    for (bool* b : {&m_criteria.card4, &m_criteria.card5, &m_criteria.card37, &m_criteria.card6,
                    &m_criteria.card38, &m_criteria.cardOther})
        *b = m_fileSet.m_nListKind == 0;
    m_bApproved = 1, m_bDeclined = m_bDeleted = m_bVoided = 0;
    m_nRecordPos = 0;
    const win32::clock::LocalDateTime now = win32::clock::local_now();
    m_strStartDate = m_strEndDate = FormatDay({now.year, now.month, now.day});
}

void CTransLookupDlg::OnClearCriteria() {
    ClearCriteria();
    ClearResults();
}

void CTransLookupDlg::EnableCriteria(bool on) {
    for (int id : {6972,
                   6974,
                   6976,
                   6978,
                   6980,
                   6982,
                   6971,
                   6973,
                   6975,
                   6977,
                   6979,
                   6981,
                   lookup_id::kType,
                   6995,
                   6996,
                   6997,
                   6998,
                   7001,
                   7002,
                   lookup_id::kStartDate,
                   lookup_id::kEndDate})
        Enable(id, on);
    if (m_fileSet.m_nListKind == 0)
        for (int id : {lookup_id::kCard4, lookup_id::kCard5, lookup_id::kCard37, lookup_id::kCard6,
                       lookup_id::kCard38, lookup_id::kCardOther})
            Enable(id, on);
    Enable(lookup_id::kNext, false);
}

void CTransLookupDlg::DisableActions() {
    Enable(lookup_id::kReprint, false), Enable(lookup_id::kNext, false);
}

bool CTransLookupDlg::MatchRecord(Record2& rec) {
    const MatchCriteria& c = m_search;
    if (!(c.card4 || c.card5 || c.card37 || c.card6 || c.card38 || c.cardOther)) return false;
    if (!TypeMatches(rec.code, rec.name)) return false;
    CalendarDay day;
    if (!ReadDay(Trimmed(RecordField(rec.result, 0)), day) || day.Number() < m_start.Number() ||
        day.Number() > m_end.Number())
        return false;
    rec.keyNumber = std::atol(Trimmed(RecordField(rec.result, 5)).c_str());
    if (!MatchRecordFields(*m_pPageSet, c, rec.code, rec.fields, rec.keyNumber, rec.account))
        return false;
    return FillRowFromRecord(rec);
}

bool CTransLookupDlg::FillRowFromRecord(Record2& rec) {
    m_row.Clear();
    m_row.m_str[3] = rec.name;
    m_row.m_str[1] = Trimmed(RecordField(rec.result, 0));
    m_row.m_str[2] = Trimmed(RecordField(rec.result, 1));
    const std::string state = Trimmed(RecordField(rec.result, 3));
    if (!state.empty()) {
        // An unknown state is no settled transaction.
        const int index = StateIndex(state[0]);
        if (index < 0 || !StateWanted(index)) return false;
        m_row.m_str[0] = m_strStateText[index];
    }
    rec.swipe.clear();
    std::string account;
    FillColumnCells(
        rec.code,
        [&](int n) {
            return UnscrambleStoredField(Trimmed(RecordField(rec.fields, n + 1)), n, rec.keyNumber);
        },
        m_search.expiryCode, m_search.accountCode, rec.swipe, account);
    if (!account.empty()) GetCardType(account, m_row.m_str[4]);
    m_row.m_strExtra = std::to_string(m_nFile);
    return true;
}

void CTransLookupDlg::ReadFolder() {
    m_mapFolder.clear();
    const auto slash = m_strPathPrefix.find_last_of("/\\");
    const std::string folder = win32::map_file_name(
        slash == std::string::npos ? std::string(".")
                                   : m_strPathPrefix.substr(0, slash ? slash : 1));
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        m_mapFolder.emplace(LowerText(entry.path().filename().string()), entry.path().string());
}

bool CTransLookupDlg::SearchFile(std::size_t index, long after, bool stopAtFirst) {
    m_nFile = index;
    const std::string full = m_strPathPrefix + m_arrFileNames[index];
    const auto slash = full.find_last_of("/\\");
    const auto found =
        m_mapFolder.find(LowerText(full.substr(slash == std::string::npos ? 0 : slash + 1)));
    RecordFile file;
    if (found == m_mapFolder.end() || !file.Open(found->second)) return false;
    Record2 rec;
    std::size_t consumed = 0;
    long position = 0;
    // A record is always two lines, each read whole, so the pairing holds.
    while (file.ReadLine(rec.first, &consumed)) {
        const long start = position;
        position += static_cast<long>(consumed);
        if (!file.ReadLine(rec.second, &consumed)) break;
        position += static_cast<long>(consumed);
        if (after >= 0 && start <= after) continue;
        rec.position = start;
        SplitQuotedFields(rec.first, rec.fields);
        SplitQuotedFields(rec.second, rec.result);
        rec.code = Trimmed(RecordField(rec.fields, 0));
        rec.account.clear();
        if (!MatchRecord(rec)) continue;
        if (!AddResultRow(start, {m_row.m_str[0], m_row.m_str[1], m_row.m_str[2], m_row.m_str[3],
                                  m_row.m_str[4]}))
            return true;
        m_nRecordPos = start;
        if (stopAtFirst) return true;
    }
    return false;
}

void CTransLookupDlg::OnFind() {
    if (!ValidateCriteria()) return;
    m_list.DeleteAllItems();
    Enable(lookup_id::kReprint, false), Enable(lookup_id::kNext, false);
    m_strType = Trimmed(m_strType);
    for (std::string* s : {&m_criteria.clerk, &m_criteria.comment, &m_criteria.account,
                           &m_criteria.expiry, &m_criteria.amount, &m_criteria.name})
        *s = Trimmed(*s);
    EnableCriteria(false);
    m_search = m_criteria;
    m_nFound = 0;
    ReadFolder();
    SearchFiles(!m_bShowAll);
    AfterSearch();
}

void CTransLookupDlg::FindNext() {
    if (m_bShowAll || m_arrFileNames.empty()) return;
    m_list.DeleteAllItems();
    Enable(lookup_id::kReprint, false), Enable(lookup_id::kNext, false);
    m_nFound = 0;
    ReadFolder();
    SearchOnward();
    AfterSearch();
}

void CTransLookupDlg::OnListItemChanged(int focused) {
    bool reprint = false;
    if (focused >= 0 && m_list.IsItemIndex(focused)) {
        const std::string state = Trimmed(m_list.GetItemText(focused, 0));
        if (ContainsText(state, m_strStateText[3]))
            reprint = true;
        else if (ContainsText(state, m_strStateText[2]))
            reprint = false;
        else
            reprint = ContainsText(state, m_strStateText[0]);
    }
    Enable(lookup_id::kReprint, reprint);
}

bool CTransLookupDlg::PickFocusedTransaction() {
    m_picked.Clear();
    const int row = m_list.GetFocusedItem();
    if (row < 0 || !m_pPageSet) return false;
    m_picked.m_strColumn1 = m_list.GetItemText(row, 3);
    const auto def = m_pPageSet->m_mapPageByName.find(m_picked.m_strColumn1);
    if (def == m_pPageSet->m_mapPageByName.end() || !def->second) return false;
    m_picked.m_pTransaction = def->second;
    m_picked.m_strColumn0 = m_list.GetItemText(row, 0);
    m_picked.m_strMore[0] = m_list.GetItemText(row, 1);
    m_picked.m_strMore[2] = m_list.GetItemText(row, 2);
    m_picked.m_strColumn2 = m_list.GetItemText(row, 4);
    int c = 5;
    for (const std::string& label : m_pPageSet->m_arrColumnLabels) {
        const std::string cell = Trimmed(m_list.GetItemText(row, c++));
        if (!cell.empty()) m_picked.m_mapCells[label] = cell;
    }
    const std::string index = m_list.GetItemText(row, c);
    const long file = index.empty() ? -1 : std::atol(index.c_str());
    if (file < 0 || static_cast<std::size_t>(file) >= m_arrFileNames.size()) return false;
    m_picked.m_strText = m_strPathPrefix + m_arrFileNames[file];
    m_picked.m_nValue = static_cast<int>(m_list.GetItemData(row));
    LoadPickedTransaction();
    return true;
}

void CTransLookupDlg::LoadPickedTransaction() {
    RecordFile file;
    if (!file.Open(win32::map_file_name(m_picked.m_strText))) return;
    std::string first, second, line;
    std::size_t consumed = 0;
    long position = 0;
    while (position < m_picked.m_nValue && file.ReadLine(line, &consumed))
        position += static_cast<long>(consumed);
    if (position != m_picked.m_nValue || !file.ReadLine(first) || !file.ReadLine(second)) return;
    first = Trimmed(first), second = Trimmed(second);
    if (first.empty() || second.empty()) return;
    std::vector<std::string> fields, result;
    Split(first, fields);
    Split(second, result);
    const long keyNumber = std::atol(Trimmed(RecordField(result, 5)).c_str());
    m_picked.m_strMore[1] = Trimmed(RecordField(result, 5));
    const CTransactionDef* def = m_picked.m_pTransaction;
    if (m_pView && m_pView->LineItemFlag() && def && ContainsText(def->m_strLayoutKey, "CMz")) {
        for (std::size_t k = 0; k < def->m_arrFields.size(); ++k) {
            if (!def->m_arrFields[k] || def->m_arrFields[k]->m_strCode != "CMz") continue;
            int count = std::atoi(Trimmed(RecordField(fields, static_cast<int>(k) + 1)).c_str());
            std::string item, skipped;
            while (count-- > 0 && file.ReadLine(item)) {
                item = Trimmed(item);
                const std::string code = Trimmed(GetQuotedField(item, 0));
                if (code != "P0" && code != "P1") break;
                m_picked.m_arrLines.push_back(item);
                if (!file.ReadLine(skipped)) break;
            }
            break;
        }
    }
    file.Close();
    const std::string code = Trimmed(RecordField(fields, 0));
    if (code.empty() || !m_pPageSet) return;
    auto stored = [&](const std::string& fieldCode) {
        const int n = FieldIndexIn(*m_pPageSet, fieldCode, code);
        if (n < 0 || n == 99) return std::string();
        return UnscrambleStoredField(Trimmed(RecordField(fields, n + 1)), n, keyNumber);
    };
    const std::string expiry = stored(m_search.expiryCode);
    if (expiry.size() > 4) {
        const std::string rest = expiry.substr(4);
        m_picked.m_strOther = rest.substr(std::min(rest.size(), rest.find_first_not_of(" \t")));
    }
    const std::string account = stored(m_search.accountCode);
    const std::string engineKey = RecordField(result, 2);
    std::string answer;
    if (!engineKey.empty() && !account.empty() &&
        LookUpStoredTransaction(account, engineKey, answer) && !answer.empty() &&
        answer[0] == 'Y') {
        m_picked.m_strMore[3] = answer.substr(1);
        SplitApprovalText(m_picked.m_strMore[3], m_picked.m_strMore[4], m_picked.m_strMore[5]);
    }
}

void CTransLookupDlg::LoadRecordForReprint() {
    m_record.Clear();
    m_record.m_nCount = 0;
    const CTransRecord* current = m_pView ? m_pView->GetCurrentRecord() : nullptr;
    if (!current) return;
    m_record.m_nKind = m_fileSet.m_nListKind;
    m_record.m_nCount = 1;
    m_record.m_pData = current->m_pData;
    for (int i = 0; i < 5; ++i) m_record.m_strHeader[i] = current->m_strHeader[i];
    m_record.m_strField[2] = m_picked.m_strMore[0];
    m_record.m_strField[3] = m_picked.m_strMore[1];
    m_record.m_strField[4] = m_picked.m_strMore[2];
    m_record.m_strField[14] = m_picked.m_strMore[4];
    m_record.m_strField[15] = m_picked.m_strMore[5];
    m_record.m_strField[5] = m_picked.m_strColumn2;
    std::string name = m_picked.m_strColumn1;
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    m_record.m_strField[16] = name;
    m_record.m_nValue1 = 1;
    m_record.m_nValue2 = m_picked.m_strOther.empty() ? 0 : 1;
    const std::pair<const std::string*, int> codes[] = {
        {&m_search.clerkCode, 8},  {&m_search.commentCode, 9}, {&m_search.accountCode, 0},
        {&m_search.expiryCode, 1}, {&m_search.amountCode, 7},  {&m_search.nameCode, 6}};
    for (auto [code, field] : codes) {
        const auto label = m_pPageSet->m_mapLabelByFieldCode.find(*code);
        if (label == m_pPageSet->m_mapLabelByFieldCode.end()) continue;
        const auto value = m_picked.m_mapCells.find(label->second);
        m_record.m_strField[field] = value == m_picked.m_mapCells.end() ? "" : value->second;
        if (field == 8) m_record.m_strField[12] = label->second;
        if (field == 9) m_record.m_strField[13] = label->second;
    }
}

void CTransLookupDlg::OnReprint() {
    if (!PickFocusedTransaction() || m_fileSet.m_nListKind != 0) return;
    LoadRecordForReprint();
    if (m_pView && m_record.m_nCount == 1) m_pView->PrintReceipt(m_record);
}

void CTransLookupDlg::OnCancel() {
    ClearResults();
    m_bVisible = false;
    if (m_pView) m_pView->FocusCurrentPage();
}

}  // namespace station
