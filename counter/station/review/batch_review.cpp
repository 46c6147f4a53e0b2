#include "review/batch_review.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <new>

#include "common/card_swipe.h"
#include "common/screen_templates.h"
#include "shared/scramble.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"
#include "win32/file_names.h"

namespace station {
namespace {

constexpr unsigned kFollowUpMarker = 11735;
constexpr unsigned kTitleCredit = 11900, kTitleDebit = 11901, kTitleCheck = 11902,
                   kTitleCheckOut = 11903, kOkCheckOut = 11904, kOkOpen = 11905;
constexpr unsigned kColumnBatch = 11577;
constexpr unsigned kDeleteFailed = 12001, kDeleteQuestion = 12002;
constexpr unsigned kBaseName = 15000, kTrainingBaseName = 15001;

}  // namespace

// One record line of a data file with its status line.
struct CBatchReviewDlg::Parsed {
    long position = 0;
    std::string line, code, name;
    std::vector<std::string> fields, status;
    bool hasStatus = false;
    std::string account, track;
    long keyNumber = 0;
    // Record field n + 1 for column index n (99: none), in clear.
    std::string Value(int n) const {
        if (n < 0 || n == 99) return {};
        return UnscrambleStoredField(Trimmed(RecordField(fields, n + 1)), n, keyNumber);
    }
};

CBatchReviewDlg::CBatchReviewDlg(CZOVgui32View* view)
    : CRecordSearch(view, review_id::kFind, review_id::kNext) {
    m_fileSet.m_nCheckOut = 0;
    m_strAmountCode = "AMT";
}

bool CBatchReviewDlg::ShowReview(bool show, const CListTransaction* picked) {
    return ShowSearch(show, [&] {
        if (picked) {
            ClearResults();
            SetCriteriaFromTransaction(*picked);
        } else if (IsEnabled(review_id::kNext)) {
            FindNext();
        }
    });
}

bool CBatchReviewDlg::SyncDataFileSet() {
    bool filesChanged = false, displayChanged = false;
    const CDataFileSet* set = TakeFileSet(filesChanged);
    if (!set) return false;
    if (m_fileSet.m_nCheckOut != set->m_nCheckOut) {
        m_fileSet.m_nCheckOut = set->m_nCheckOut;
        SetCheckOutMode(m_fileSet.m_nCheckOut != 0);
        displayChanged = true;
    }
    if (TakeDataFiles(*set, true)) filesChanged = displayChanged = true;
    if (displayChanged) ClearResults();
    if (filesChanged) {
        m_arrFileNames.clear();
        const std::string& d = m_fileSet.m_strDataDir;
        if (d.empty()) return false;
        const std::string base = S(m_fileSet.m_bTrainingMode ? kTrainingBaseName : kBaseName);
        if (m_fileSet.m_bOffLineMode) {
            if (m_fileSet.m_bTrainingMode) {
                m_arrFileNames.push_back(d + base + ".inb");
            } else {
                if (m_fileSet.m_strSecondDir.empty()) return false;
                m_arrFileNames.push_back(m_fileSet.m_strSecondDir);
            }
        } else if (m_fileSet.m_nListKind == 0) {
            for (char letter : m_fileSet.m_strBatchLetters)
                m_arrFileNames.push_back(LowerText(d + base + letter + ".000"));
        } else {
            m_arrFileNames.push_back(d + base + (m_fileSet.m_nListKind == 1 ? "d" : "g") + ".000");
        }
    }
    return true;
}

void CBatchReviewDlg::RebuildForListKind(int listKind) {
    if (BeginRebuild(listKind)) {
        if (listKind == 0) {
            m_list.InsertColumn(0, S(kColumnState), 60);
            m_list.InsertColumn(1, S(kColumnName), 60);
            m_list.InsertColumn(2, S(kColumnCardType), 60);
            m_list.InsertColumn(InsertLabelColumns(3, 6), S(kColumnBatch), 0);
            m_nColumnCount = static_cast<int>(m_pPageSet->m_arrColumnLabels.size()) + 4;
            MatchCriteria codes;
            ResetFieldCodes(*m_pPageSet, codes, m_strClerkLabel, m_strCommentLabel);
            m_strClerkCode = codes.clerkCode, m_strCommentCode = codes.commentCode;
            m_strAccountCode = codes.accountCode, m_strExpiryCode = codes.expiryCode;
            m_strAmountCode = codes.amountCode, m_strNameCode = codes.nameCode;
            m_strTitle = S(kTitleCredit);
        }
    }
    if (listKind == 1) m_strTitle = S(kTitleDebit);
    if (listKind == 2) m_strTitle = S(kTitleCheck);
    for (int& c : m_bCard) c = listKind == 0;
    for (int id : {review_id::kCard4, review_id::kCard5, review_id::kCard37, review_id::kCard38,
                   review_id::kCard6, review_id::kCardOther})
        Enable(id, listKind == 0);
    m_nFocusId = review_id::kFind;
    DisableActions();
}

void CBatchReviewDlg::SetCheckOutMode(bool on) {
    m_strType.clear();
    if (on) {
        m_strTitle = S(kTitleCheckOut);
        const auto c4 = m_pPageSet ? m_pPageSet->m_mapNameByCode.find("C4")
                                   : std::map<std::string, std::string>::iterator();
        if (m_pPageSet && c4 != m_pPageSet->m_mapNameByCode.end()) {
            m_strType = c4->second;
            Enable(review_id::kType, false);
        } else {
            if (!m_arrTypes.empty()) m_strType = m_arrTypes[0];
            Enable(review_id::kType, true);
        }
        m_strOkCaption = S(kOkCheckOut);
    } else {
        const int kind = m_fileSet.m_nListKind;
        m_strTitle = S(kind == 1 ? kTitleDebit : kind == 2 ? kTitleCheck : kTitleCredit);
        if (!m_arrTypes.empty()) m_strType = m_arrTypes[0];
        Enable(review_id::kType, true);
        m_strOkCaption = S(kOkOpen);
    }
}

void CBatchReviewDlg::DisableActions() {
    for (int id : {review_id::kOk, review_id::kCopy, review_id::kReprint, review_id::kDelete,
                   review_id::kRestore, review_id::kConvert, review_id::kNext})
        Enable(id, false);
}

void CBatchReviewDlg::EnableCriteria(bool on) {
    for (int id : {review_id::kAccount, review_id::kClerk, review_id::kComment, review_id::kAmount,
                   review_id::kExpiry, review_id::kName, 6500, 6502})
        Enable(id, on);
    if (!m_fileSet.m_nCheckOut) Enable(review_id::kType, on);
    if (m_fileSet.m_nListKind == 0)
        for (int id : {review_id::kCard4, review_id::kCard5, review_id::kCard37, review_id::kCard38,
                       review_id::kCard6, review_id::kCardOther})
            Enable(id, on);
    for (int id : {review_id::kApproved, review_id::kDeclined, review_id::kDeleted,
                   review_id::kVoided, review_id::kAllMatches, review_id::kOneAtATime})
        Enable(id, on);
    Enable(review_id::kNext, false);
}

void CBatchReviewDlg::ClearCriteria() {
    m_strClerk.clear(), m_strComment.clear(), m_strAccount.clear();
    m_strExpiry.clear(), m_strAmount.clear(), m_strName.clear();
    if (m_fileSet.m_nCheckOut)
        m_strType = m_pPageSet && m_pPageSet->m_mapNameByCode.count("C4")
                        ? m_pPageSet->m_mapNameByCode.at("C4")
                        : std::string();
    else
        m_strType = m_arrTypes.empty() ? "" : m_arrTypes[0];
    for (int& c : m_bCard) c = m_fileSet.m_nListKind == 0;
    m_bApproved = 1, m_bDeclined = m_bDeleted = m_bVoided = 0;
}

void CBatchReviewDlg::OnClearCriteria() {
    ClearCriteria();
    ClearResults();
}

void CBatchReviewDlg::SetCriteriaFromTransaction(const CListTransaction& picked) {
    m_strClerk.clear(), m_strComment.clear(), m_strAccount.clear();
    m_strExpiry.clear(), m_strAmount.clear(), m_strName.clear();
    const bool followUp = picked.m_strColumn0 == S(kFollowUpMarker);
    auto value = [&](const std::string& code) {
        if (!m_pPageSet) return std::string();
        const auto label = m_pPageSet->m_mapLabelByFieldCode.find(code);
        if (label == m_pPageSet->m_mapLabelByFieldCode.end()) return std::string();
        const auto v = picked.m_mapCells.find(label->second);
        return v == picked.m_mapCells.end() ? std::string() : v->second;
    };
    if (!followUp) {
        m_strClerk = value(m_strClerkCode), m_strComment = value(m_strCommentCode);
        m_strAccount = value(m_strAccountCode), m_strExpiry = value(m_strExpiryCode);
        m_strAmount = value(m_strAmountCode), m_strName = value(m_strNameCode);
        if (const auto x = m_strAccount.find("XXXX"); x != std::string::npos)
            m_strAccount = m_strAccount.substr(0, x) + "*";
    }
    m_strType.clear();
    if (followUp && picked.m_pTransaction && m_pPageSet) {
        const std::string& code = picked.m_pTransaction->m_strCode;
        std::string origin;
        if (code == "CO") origin = "C4";
        if (code == "C2") origin = m_pPageSet->m_mapNameByCode.count("C1") ? "C1" : "C4";
        if (code == "CR") origin = "C3";
        if (code == "C5") origin = "C6";
        const auto it = m_pPageSet->m_mapNameByCode.find(origin);
        if (it != m_pPageSet->m_mapNameByCode.end()) m_strType = it->second;
    } else if (!followUp) {
        m_strType = picked.m_strColumn1;
    }
    if (m_strType.empty() && !m_arrTypes.empty()) m_strType = m_arrTypes[0];
    for (int& c : m_bCard) c = 0;
    if (m_fileSet.m_nListKind != 2) {
        const std::string& card = picked.m_strColumn2;
        if (card.empty())
            for (int& c : m_bCard) c = 1;
        else if (ContainsText(card, S(11951)))
            m_bCard[0] = 1;
        else if (ContainsText(card, S(11950)))
            m_bCard[1] = 1;
        else if (card == S(11952))
            m_bCard[2] = 1;
        else if (card == S(11954))
            m_bCard[3] = 1;
        else if (card == S(11953))
            m_bCard[4] = 1;
        else
            m_bCard[5] = 1;
    }
    m_bApproved = m_bDeclined = m_bDeleted = m_bVoided = 0;
    const std::string& state = picked.m_strColumn0;
    if (ContainsText(state, m_strStateText[1]))
        m_bDeclined = 1;
    else if (ContainsText(state, m_strStateText[2]))
        m_bDeleted = 1;
    else if (ContainsText(state, m_strStateText[3]))
        m_bVoided = 1;
    else
        m_bApproved = 1;
    m_bShowAll = true;
}

std::string CBatchReviewDlg::CodeOfName(const std::string& name) const {
    if (!m_pPageSet) return {};
    const auto it = m_pPageSet->m_mapPageByName.find(name);
    return it == m_pPageSet->m_mapPageByName.end() || !it->second ? std::string()
                                                                  : it->second->m_strCode;
}

int CBatchReviewDlg::FieldIndexIn(const std::string& fieldCode, const std::string& code) const {
    return m_pPageSet ? station::FieldIndexIn(*m_pPageSet, fieldCode, code) : -1;
}

MatchCriteria CBatchReviewDlg::Criteria() const {
    MatchCriteria c;
    c.clerk = m_strClerk, c.comment = m_strComment, c.account = m_strAccount;
    c.expiry = m_strExpiry, c.amount = m_strAmount, c.name = m_strName;
    c.card4 = m_bCard[0] != 0, c.card5 = m_bCard[1] != 0, c.card37 = m_bCard[2] != 0;
    c.card6 = m_bCard[3] != 0, c.card38 = m_bCard[4] != 0, c.cardOther = m_bCard[5] != 0;
    c.clerkCode = m_strClerkCode, c.commentCode = m_strCommentCode;
    c.accountCode = m_strAccountCode, c.expiryCode = m_strExpiryCode;
    c.amountCode = m_strAmountCode, c.nameCode = m_strNameCode;
    return c;
}

bool CBatchReviewDlg::MatchRecord(Parsed& rec) {
    if (std::none_of(std::begin(m_bCard), std::end(m_bCard), [](int c) { return c != 0; }))
        return false;
    if (!TypeMatches(rec.code, rec.name)) return false;
    const std::vector<std::string_view> views(rec.fields.begin(), rec.fields.end());
    if (!MatchRecordFields(*m_pPageSet, m_criteria, rec.code, views, rec.keyNumber, rec.account))
        return false;
    return FillRowFromRecord(rec);
}

bool CBatchReviewDlg::FillRowFromRecord(Parsed& rec) {
    m_row.Clear();
    m_row.m_strExtra = std::string(1, m_cBatchLetter);
    if (m_cBatchLetter == ' ') m_row.m_strExtra.clear();
    if (rec.line.find(kFieldSeparator) == std::string::npos) return false;
    m_row.m_str[3] = rec.name;
    const std::string state = rec.hasStatus ? Trimmed(RecordField(rec.status, 3)) : std::string();
    if (const int index = state.empty() ? -1 : StateIndex(state[0]); index >= 0) {
        if (!StateWanted(index)) return false;
        m_row.m_str[0] = m_strStateText[index];
        if (index == 0)
            for (int n : {0, 1})
                if (const std::string code = Trimmed(RecordField(rec.status, n)); !code.empty())
                    m_row.m_str[0] += "  " + code;
    }
    FillColumnCells(
        rec.code, [&](int n) { return rec.Value(n); }, m_strExpiryCode, m_strAccountCode, rec.track,
        rec.account);
    GetCardType(rec.account, m_row.m_str[4]);
    if (rec.hasStatus && m_nFile < m_strCapture.size() && m_strCapture[m_nFile] == 'U') {
        const std::string engineKey = RecordField(rec.status, 2);
        if (!engineKey.empty() && !rec.account.empty())
            m_strCapture[m_nFile] = QueryFileCapture(rec.account, engineKey);
    }
    return true;
}

char CBatchReviewDlg::QueryFileCapture(const std::string& account, const std::string& key) {
    if (m_fileSet.m_bOffLineMode) return 'U';
    std::string answer;
    if (!LookUpStoredTransaction(account, key, answer) || answer.size() < 2 || answer[0] != 'Y')
        return 'U';
    return answer[1] == 'Y' ? 'H' : answer[1] == 'N' ? 'T' : 'U';
}

bool CBatchReviewDlg::SearchFile(std::size_t index, long after, bool stopAtFirst) {
    m_nFile = index;
    const bool lettered = m_fileSet.m_nListKind == 0 && !m_fileSet.m_bOffLineMode;
    m_cBatchLetter = lettered && index < m_fileSet.m_strBatchLetters.size()
                         ? m_fileSet.m_strBatchLetters[index]
                         : ' ';
    RecordFile file;
    if (!file.Open(win32::map_file_name(m_arrFileNames[index]))) return false;
    Parsed rec;
    std::string line;
    std::size_t consumed = 0;
    long position = 0;
    while (file.ReadLine(line, &consumed)) {
        const long start = position;
        position += static_cast<long>(consumed);
        if (after >= 0 && start <= after) continue;
        rec.code = Trimmed(GetQuotedField(line, 0));
        if (rec.code.empty() || !m_pPageSet || !m_pPageSet->m_mapNameByCode.count(rec.code))
            continue;
        rec.position = start;
        rec.line = line;
        rec.fields.clear();
        std::vector<std::string_view> views;
        SplitQuotedFields(line, views);
        rec.fields.assign(views.begin(), views.end());
        rec.status.clear();
        rec.hasStatus = false;
        rec.track.clear(), rec.account.clear();
        if (!m_fileSet.m_bOffLineMode) {
            std::string status;
            if (file.ReadLine(status, &consumed)) {
                position += static_cast<long>(consumed);
                rec.hasStatus = true;
                SplitQuotedFields(status, views);
                rec.status.assign(views.begin(), views.end());
            }
        }
        rec.keyNumber = std::atol(Trimmed(RecordField(rec.status, 5)).c_str());
        m_row.Clear();
        if (!MatchRecord(rec)) continue;
        if (!AddResultRow(rec.position, {m_row.m_str[0], m_row.m_str[3], m_row.m_str[4]}))
            return true;
        m_nRecordPos = rec.position;
        if (stopAtFirst) return true;
    }
    return false;
}

void CBatchReviewDlg::OnFind() {
    m_list.DeleteAllItems();
    DisableActions();
    for (std::string* s : {&m_strClerk, &m_strComment, &m_strAccount, &m_strExpiry, &m_strAmount,
                           &m_strName, &m_strType})
        *s = Trimmed(*s);
    EnableCriteria(false);
    m_nFound = 0;
    m_strCapture.assign(m_arrFileNames.size(), 'U');
    m_criteria = Criteria();
    SearchFiles(!m_bShowAll);
    AfterSearch();
}

void CBatchReviewDlg::FindNext() {
    if (m_bShowAll || m_arrFileNames.empty()) return;
    m_list.DeleteAllItems();
    DisableActions();
    m_nFound = 0;
    m_criteria = Criteria();
    SearchOnward();
    AfterSearch();
}

void CBatchReviewDlg::OnListItemChanged(int focused) {
    using namespace review_id;
    if (focused < 0 || !m_list.IsItemIndex(focused)) {
        for (int id : {kOk, kCopy, kReprint, kDelete, kRestore, kConvert}) Enable(id, false);
        return;
    }
    Enable(kCopy, true);
    const std::string state = m_list.GetItemText(focused, 0);
    const std::string code = CodeOfName(m_list.GetItemText(focused, 1));
    const std::string letter = m_list.GetItemText(focused, m_list.GetColumnCount() - 1);
    char capture = 'U';
    if (letter.empty()) {
        if (!m_strCapture.empty()) capture = m_strCapture[0];
    } else if (const auto at = m_fileSet.m_strBatchLetters.find(letter[0]);
               at != std::string::npos && at < m_strCapture.size()) {
        capture = m_strCapture[at];
    }
    const bool multi = m_fileSet.m_bMultiUser != 0, checkOut = m_fileSet.m_nCheckOut != 0;
    const bool editable = !checkOut && !multi && capture == 'T' &&
                          (code == "C1" || code == "C3" || code == "C5" || code == "CO");
    bool reprint = false, restore = false, del = false, ok = false, convert = false;
    if (state.empty()) {
        del = !multi;
        ok = !multi || checkOut;
    } else if (ContainsText(state, m_strStateText[3])) {
        reprint = true;
    } else if (ContainsText(state, m_strStateText[2])) {
        restore = !multi && capture == 'T';
    } else if (ContainsText(state, m_strStateText[0])) {
        reprint = true;
        del = editable;
        ok = checkOut || editable;
        m_list.SetFocusedItem(focused);
        convert = !ConvertTargets().empty();
    } else if (ContainsText(state, m_strStateText[1])) {
        ok = editable;
    } else {
        Enable(kCopy, false);
    }
    Enable(kReprint, reprint), Enable(kRestore, restore), Enable(kDelete, del);
    Enable(kOk, ok), Enable(kConvert, convert);
}

std::vector<std::string> CBatchReviewDlg::ConvertTargets() const {
    std::vector<std::string> names;
    const int row = m_list.GetFocusedItem();
    if (row < 0 || !m_pPageSet || !ContainsText(m_list.GetItemText(row, 0), m_strStateText[0]))
        return names;
    const std::string code = CodeOfName(m_list.GetItemText(row, 1));
    static const std::map<std::string, std::vector<std::string>> kFollowUps = {
        {"C1", {"C2", "CX"}}, {"CO", {"C2", "CX"}}, {"C4", {"CO", "C2", "CX"}},
        {"C3", {"CR"}},       {"C6", {"C5"}},       {"C5", {"C2"}}};
    const auto it = kFollowUps.find(code);
    if (it == kFollowUps.end()) return names;
    for (const std::string& target : it->second) {
        const auto name = m_pPageSet->m_mapNameByCode.find(target);
        if (name != m_pPageSet->m_mapNameByCode.end()) names.push_back(name->second);
    }
    return names;
}

bool CBatchReviewDlg::PickFocusedTransaction() {
    m_picked.Clear();
    m_strPickedAccount.clear();
    const int row = m_list.GetFocusedItem();
    if (row < 0 || !m_pPageSet) return false;
    m_picked.m_strColumn0 = m_list.GetItemText(row, 0);
    m_picked.m_strColumn1 = m_list.GetItemText(row, 1);
    m_picked.m_strColumn2 = m_list.GetItemText(row, 2);
    const auto def = m_pPageSet->m_mapPageByName.find(m_picked.m_strColumn1);
    if (def == m_pPageSet->m_mapPageByName.end() || !def->second) return false;
    m_picked.m_pTransaction = def->second;
    int c = 3;
    for (const std::string& label : m_pPageSet->m_arrColumnLabels) {
        const std::string cell = Trimmed(m_list.GetItemText(row, c++));
        if (!cell.empty()) m_picked.m_mapCells[label] = cell;
    }
    const std::string letter = m_list.GetItemText(row, m_list.GetColumnCount() - 1);
    if (m_arrFileNames.size() == 1) {
        m_picked.m_strText = m_arrFileNames[0];
    } else {
        const auto at =
            letter.empty() ? std::string::npos : m_fileSet.m_strBatchLetters.find(letter[0]);
        if (at == std::string::npos || at >= m_arrFileNames.size()) return false;
        m_picked.m_strText = m_arrFileNames[at];
    }
    m_picked.m_nValue = static_cast<int>(m_list.GetItemData(row));
    LoadPickedTransaction();
    return true;
}

void CBatchReviewDlg::LoadPickedTransaction() {
    RecordFile file;
    if (!file.Open(win32::map_file_name(m_picked.m_strText))) return;
    std::string line, status;
    std::size_t consumed = 0;
    long position = 0;
    bool found = false;
    while (file.ReadLine(line, &consumed)) {
        if (position == m_picked.m_nValue) {
            found = true;
            break;
        }
        position += static_cast<long>(consumed);
        if (position > m_picked.m_nValue) break;
    }
    if (!found) return;
    line = Trimmed(line);
    const bool offLine = m_fileSet.m_bOffLineMode != 0;
    if (!offLine && file.ReadLine(status)) status = Trimmed(status);
    const CTransactionDef* def = m_picked.m_pTransaction;
    Parsed rec;
    std::vector<std::string_view> views;
    SplitQuotedFields(line, views);
    rec.fields.assign(views.begin(), views.end());
    SplitQuotedFields(status, views);
    rec.status.assign(views.begin(), views.end());
    rec.keyNumber = std::atol(Trimmed(RecordField(rec.status, 5)).c_str());
    if (m_pView && m_pView->LineItemFlag() && def && ContainsText(def->m_strLayoutKey, "CMz")) {
        for (std::size_t i = 0; i < def->m_arrFields.size(); ++i) {
            if (!def->m_arrFields[i] || def->m_arrFields[i]->m_strCode != "CMz") continue;
            int n = std::atoi(Trimmed(RecordField(rec.fields, static_cast<int>(i) + 1)).c_str());
            std::string item;
            while (n-- > 0 && file.ReadLine(item)) {
                item = Trimmed(item);
                const std::string code = Trimmed(GetQuotedField(item, 0));
                if (code != "P0" && code != "P1") break;
                m_picked.m_arrLines.push_back(item);
                if (!offLine) file.ReadLine(status);
            }
            break;
        }
    }
    const std::string code = def ? def->m_strCode : std::string();
    const int expiry = FieldIndexIn(m_strExpiryCode, code);
    if (expiry >= 0 && expiry != 99) {
        const std::string stored = Trimmed(RecordField(rec.fields, expiry + 1));
        if (stored.size() > 4) m_picked.m_strOther = Trimmed(stored.substr(4));
    }
    m_strPickedAccount = rec.Value(FieldIndexIn(m_strAccountCode, code));
    m_picked.m_strMore[0] = Trimmed(RecordField(rec.status, 0));
    m_picked.m_strMore[1] = Trimmed(RecordField(rec.status, 5));
    m_picked.m_strMore[2] = Trimmed(RecordField(rec.status, 1));
    const std::string engineKey = RecordField(rec.status, 2);
    std::string answer;
    if (!engineKey.empty() && !m_strPickedAccount.empty() &&
        LookUpStoredTransaction(m_strPickedAccount, engineKey, answer) && !answer.empty() &&
        answer[0] == 'Y') {
        m_picked.m_strMore[3] = answer.size() > 2 ? answer.substr(2) : "";
        // The approval code follows the flag character.
        SplitApprovalText(std::string_view(answer).substr(1), m_picked.m_strMore[4],
                          m_picked.m_strMore[5]);
    }
}

void CBatchReviewDlg::LoadRecordForCopy() {
    m_record.Clear();
    m_record.m_nKind = m_fileSet.m_nListKind;
    m_record.m_nCount = 1;
    if (const CTransRecord* current = m_pView ? m_pView->GetCurrentRecord() : nullptr) {
        m_record.m_pData = current->m_pData;
        for (int i = 0; i < 5; ++i) m_record.m_strHeader[i] = current->m_strHeader[i];
    }
    auto value = [&](const std::string& code) {
        if (!m_pPageSet) return std::string();
        const auto label = m_pPageSet->m_mapLabelByFieldCode.find(code);
        if (label == m_pPageSet->m_mapLabelByFieldCode.end()) return std::string();
        const auto v = m_picked.m_mapCells.find(label->second);
        return v == m_picked.m_mapCells.end() ? std::string() : v->second;
    };
    auto label = [&](const std::string& code) {
        if (!m_pPageSet) return std::string();
        const auto it = m_pPageSet->m_mapLabelByFieldCode.find(code);
        return it == m_pPageSet->m_mapLabelByFieldCode.end() ? std::string() : it->second;
    };
    const std::string account =
        m_strPickedAccount.empty() ? value(m_strAccountCode) : m_strPickedAccount;
    m_record.m_strField[0] = !m_pView || m_pView->MaskAccounts() ? MaskLastFour(account) : account;
    m_record.m_strField[1] = value(m_strExpiryCode);
    m_record.m_strField[2] = m_picked.m_strMore[0];
    m_record.m_strField[3] = m_picked.m_strMore[1];
    m_record.m_strField[4] = m_picked.m_strMore[2];
    m_record.m_strField[5] = m_picked.m_strColumn2;
    m_record.m_strField[6] = value(m_strNameCode);
    m_record.m_strField[7] = value(m_strAmountCode);
    m_record.m_strField[8] = value(m_strClerkCode);
    m_record.m_strField[12] = label(m_strClerkCode);
    m_record.m_strField[9] = value(m_strCommentCode);
    m_record.m_strField[13] = label(m_strCommentCode);
    m_record.m_strField[14] = m_picked.m_strMore[4];
    m_record.m_strField[15] = m_picked.m_strMore[5];
    std::string name = m_picked.m_strColumn1;
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    m_record.m_strField[16] = name;
    m_record.m_nValue1 = 1;
    m_record.m_nValue2 = m_picked.m_strOther.empty() ? 0 : 1;
}

bool CBatchReviewDlg::RewriteDataFile(RewriteMode mode, const std::string& newRecord) {
    DataFileRewrite r;
    r.fileName = m_picked.m_strText;
    r.recordPosition = m_picked.m_nValue;
    r.mode = mode;
    r.newRecord = newRecord;
    r.offLine = m_fileSet.m_bOffLineMode != 0;
    r.pickedHasLineItems = !m_picked.m_arrLines.empty();
    if (mode == RewriteMode::kReplace && m_pView)
        for (int i = 0; i < m_pView->LineItemCount(); ++i)
            r.lineItems.push_back(m_pView->GetLineItemRecord(i));
    r.status0 = m_picked.m_strMore[0], r.status1 = m_picked.m_strMore[2];
    r.status5 = m_picked.m_strMore[1];
    const CPageSet* set = m_pPageSet;
    r.isRecordCode = [set](std::string_view code) {
        return set && set->m_mapNameByCode.count(std::string(code)) != 0;
    };
    return station::RewriteDataFile(r);
}

bool CBatchReviewDlg::ExceedsOriginalAuth(const std::string& recordText) const {
    if (!m_picked.m_pTransaction || !m_pPageSet) return false;
    const auto c4 = m_pPageSet->m_mapNameByCode.find("C4");
    if (c4 == m_pPageSet->m_mapNameByCode.end() || m_picked.m_strColumn1 != c4->second)
        return false;
    const auto c4Def = m_pPageSet->m_mapPageByName.find(c4->second);
    if (c4Def == m_pPageSet->m_mapPageByName.end() || !c4Def->second) return false;
    if (Trimmed(GetQuotedField(recordText, 0)) != "CO") return false;
    auto amountField = [](const CTransactionDef* def) -> const CFieldDef* {
        for (const auto& f : def->m_arrFields)
            if (f && f->m_strCode == "AMT") return f.get();
        return nullptr;
    };
    const CFieldDef* c4Amount = amountField(c4Def->second);
    if (!c4Amount) return false;
    const auto original = m_picked.m_mapCells.find(c4Amount->m_strLabel);
    if (original == m_picked.m_mapCells.end() || original->second.empty()) return false;
    const CFieldDef* coAmount = amountField(m_picked.m_pTransaction);
    if (!coAmount || coAmount->m_nFieldIndex == 99) return false;
    std::string checkOut = Trimmed(GetQuotedField(recordText, coAmount->m_nFieldIndex + 1));
    if (checkOut.empty()) return false;
    std::string preAuth = original->second;
    for (std::string* s : {&checkOut, &preAuth})
        if (const auto comma = s->find(','); comma != std::string::npos) (*s)[comma] = '.';
    return std::strtod(checkOut.c_str(), nullptr) > std::strtod(preAuth.c_str(), nullptr);
}

void CBatchReviewDlg::OnOK() {
    if (!PickFocusedTransaction()) {
        if (m_pView) m_pView->RedrawStatusWindow();
        return;
    }
    if (m_bShowAll) ClearResults();
    m_bVisible = false;
    int mode = 1;
    if (m_fileSet.m_nCheckOut) {
        const auto co = m_pPageSet->m_mapNameByCode.find("CO");
        if (co == m_pPageSet->m_mapNameByCode.end()) return;
        const auto def = m_pPageSet->m_mapPageByName.find(co->second);
        if (def == m_pPageSet->m_mapPageByName.end()) return;
        m_picked.m_pTransaction = def->second;
        mode = 3;
    }
    if (m_pView) {
        m_pView->ShowTransactionPage(mode, &m_picked, nullptr);
        m_pView->RedrawStatusWindow();
    }
}

void CBatchReviewDlg::OnCopyForEditing() {
    if (PickFocusedTransaction()) {
        if (m_bShowAll) ClearResults();
        m_bVisible = false;
        CTransRecord* record = nullptr;
        if (ContainsText(m_picked.m_strColumn0, m_strStateText[0])) {
            LoadRecordForCopy();
            record = &m_record;
        }
        if (m_pView) m_pView->ShowTransactionPage(2, &m_picked, record);
    }
    if (m_pView) m_pView->RedrawStatusWindow();
}

void CBatchReviewDlg::OnReprint() {
    if (!PickFocusedTransaction() || m_fileSet.m_nListKind != 0) return;
    LoadRecordForCopy();
    if (m_pView) m_pView->PrintReceipt(m_record);
}

void CBatchReviewDlg::OnConvertTarget(int command) {
    const std::vector<std::string> targets = ConvertTargets();
    const int n = command - review_id::kConvertFirst;
    if (n < 0 || static_cast<std::size_t>(n) >= targets.size()) return;
    const auto def = m_pPageSet->m_mapPageByName.find(Trimmed(targets[n]));
    if (def == m_pPageSet->m_mapPageByName.end() || !PickFocusedTransaction()) return;
    m_picked.m_pTransaction = def->second;
    m_bVisible = false;
    if (m_pView) m_pView->ShowTransactionPage(3, &m_picked, nullptr);
}

void CBatchReviewDlg::OnDelete() {
    if (m_fileSet.m_bMultiUser || m_fileSet.m_nCheckOut || !PickFocusedTransaction()) return;
    if (ShowMessage(kDeleteQuestion, win32::kMbYesNo | win32::kMbIconQuestion) != win32::kIdYes)
        return;
    if (!RewriteDataFile(RewriteMode::kMarkDeleted)) {
        ShowMessage(kDeleteFailed);
        return;
    }
    if (m_bShowAll)
        ClearResults();
    else
        FindNext();
    if (m_pView) m_pView->RefreshCurrentList();
}

void CBatchReviewDlg::OnRestore() {
    if (m_fileSet.m_bMultiUser || m_fileSet.m_nCheckOut || !PickFocusedTransaction()) return;
    if (!RewriteDataFile(RewriteMode::kMarkRestored)) return;
    if (m_bShowAll)
        ClearResults();
    else
        FindNext();
    if (m_pView) m_pView->RefreshCurrentList();
}

void CBatchReviewDlg::OnCancel(bool ownCancel) {
    ClearResults();
    m_bVisible = false;
    if (ownCancel && m_pView) {
        m_pView->FocusCurrentPage();
        m_pView->RedrawStatusWindow();
    }
}

}  // namespace station
