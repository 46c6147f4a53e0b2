#include "review/record_search.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "common/screen_templates.h"
#include "review/record_match.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"

namespace station {
namespace {

constexpr unsigned kApprovedText = 12010, kDeclinedText = 12011, kDeletedText = 12012,
                   kVoidedText = 12013, kAllTypesText = 11587, kOutOfMemory = 12021;

}  // namespace

CRecordSearch::CRecordSearch(CZOVgui32View* view, int findId, int nextId)
    : m_pView(view), findId_(findId), nextId_(nextId) {
    m_strStateText[0] = S(kApprovedText), m_strStateText[1] = S(kDeclinedText);
    m_strStateText[2] = S(kDeletedText), m_strStateText[3] = S(kVoidedText);
    m_strAllTypes = S(kAllTypesText);
}

bool CRecordSearch::IsEnabled(int id) const {
    const auto it = enabled_.find(id);
    return it == enabled_.end() || it->second;
}

void CRecordSearch::ClearResults() {
    EnableCriteria(true);
    m_list.DeleteAllItems();
    m_nFound = 0;
    m_nFocusId = findId_;
    DisableActions();
}

void CRecordSearch::OnListOutOfMemory() { ShowMessage(kOutOfMemory); }

bool CRecordSearch::ShowSearch(bool show, const std::function<void()>& shown) {
    if (!show) {
        m_bVisible = false;
        return true;
    }
    if (!SyncDataFileSet()) return false;
    shown();
    m_nFocusId = findId_;
    m_bVisible = true;
    return true;
}

const CDataFileSet* CRecordSearch::TakeFileSet(bool& kindChanged) {
    kindChanged = false;
    const CDataFileSet* set = m_pView ? m_pView->GetDataFileSet() : nullptr;
    if (!set) return nullptr;
    if (m_fileSet.m_nListKind == set->m_nListKind &&
        m_fileSet.m_cIndustryKey == set->m_cIndustryKey &&
        m_fileSet.m_cCreditKey == set->m_cCreditKey && m_fileSet.m_cDebitKey == set->m_cDebitKey &&
        m_fileSet.m_cCheckKey == set->m_cCheckKey)
        return set;
    m_fileSet.m_nListKind = set->m_nListKind;
    m_fileSet.m_cIndustryKey = set->m_cIndustryKey, m_fileSet.m_cCreditKey = set->m_cCreditKey;
    m_fileSet.m_cDebitKey = set->m_cDebitKey, m_fileSet.m_cCheckKey = set->m_cCheckKey;
    m_fileSet.m_nConfigFlag = set->m_nConfigFlag;
    RebuildForListKind(m_fileSet.m_nListKind);
    kindChanged = true;
    return set;
}

bool CRecordSearch::TakeDataFiles(const CDataFileSet& set, bool openBatch) {
    const bool same =
        m_fileSet.m_bMultiUser == set.m_bMultiUser &&
        m_fileSet.m_bTrainingMode == set.m_bTrainingMode &&
        LowerText(m_fileSet.m_strDataDir) == LowerText(set.m_strDataDir) &&
        (!openBatch || (m_fileSet.m_bOffLineMode == set.m_bOffLineMode &&
                        LowerText(m_fileSet.m_strSecondDir) == LowerText(set.m_strSecondDir) &&
                        m_fileSet.m_strBatchLetters == set.m_strBatchLetters));
    if (same) return false;
    m_fileSet.m_bMultiUser = set.m_bMultiUser, m_fileSet.m_bTrainingMode = set.m_bTrainingMode;
    m_fileSet.m_strDataDir = set.m_strDataDir;
    if (openBatch) {
        m_fileSet.m_bOffLineMode = set.m_bOffLineMode;
        m_fileSet.m_strSecondDir = set.m_strSecondDir;
        m_fileSet.m_strBatchLetters = set.m_strBatchLetters;
    }
    return true;
}

bool CRecordSearch::BeginRebuild(int listKind) {
    m_arrTypes.clear();
    m_list.DeleteAllItems();
    while (m_list.GetColumnCount() > 0) m_list.DeleteColumn(0);
    m_nColumnCount = 0;
    m_bCredit = listKind == 0, m_bDebit = listKind == 1, m_bCheck = listKind == 2;
    m_bApproved = 1, m_bDeclined = m_bDeleted = m_bVoided = 0;
    m_bShowAll = true;
    m_pPageSet = m_pView ? m_pView->GetPageSet(0) : nullptr;
    if (!m_pPageSet) return false;
    for (const auto& t : m_pPageSet->m_arrTransactions)
        if (t->m_bDisplay) m_arrTypes.push_back(t->m_strName);
    if (m_arrTypes.size() > 1) m_arrTypes.insert(m_arrTypes.begin(), m_strAllTypes);
    return true;
}

int CRecordSearch::InsertLabelColumns(int first, std::size_t minKeys) {
    int c = first;
    for (const std::string& label : m_pPageSet->m_arrColumnLabels) {
        const std::string& keys = m_pPageSet->m_mapColumnsByLabel[label];
        const std::string code = keys.size() >= minKeys ? keys.substr(3, 3) : std::string();
        m_list.InsertColumn(c++, label,
                            IsHiddenColumnCode(code) ? 0 : m_list.m_measure(label) + 10);
    }
    return c;
}

int CRecordSearch::StateIndex(char state) {
    switch (state) {
        case 'A':
        case 'C':
            return 0;
        case 'N':
            return 1;
        case 'D':
            return 2;
        case 'R':
        case 'V':
            return 3;
        default:
            return -1;
    }
}

bool CRecordSearch::TypeMatches(const std::string& code, std::string& name) const {
    if (!m_pPageSet || code.empty()) return false;
    const auto found = m_pPageSet->m_mapNameByCode.find(code);
    if (found == m_pPageSet->m_mapNameByCode.end()) return false;
    name = found->second;
    if (!m_strType.empty() && m_strType != m_strAllTypes && m_strType != name) return false;
    const char kind = code[0];
    return !((kind == 'C' && !m_bCredit) || (kind == 'D' && !m_bDebit) ||
             (kind == 'G' && !m_bCheck));
}

bool CRecordSearch::StateWanted(int index) const {
    const int wanted[4] = {m_bApproved, m_bDeclined, m_bDeleted, m_bVoided};
    return index >= 0 && index < 4 && wanted[index] != 0;
}

void CRecordSearch::FillColumnCells(const std::string& code,
                                    const std::function<std::string(int)>& value,
                                    const std::string& expiryCode, const std::string& accountCode,
                                    std::string& track, std::string& account) {
    const std::string key = "_" + code;
    for (const std::string& label : m_pPageSet->m_arrColumnLabels) {
        const auto keys = m_pPageSet->m_mapColumnsByLabel.find(label);
        if (keys == m_pPageSet->m_mapColumnsByLabel.end()) continue;
        const auto at = keys->second.find(key);
        if (at == std::string::npos || at + 8 > keys->second.size()) continue;
        const std::string fieldCode = keys->second.substr(at + 3, 3);
        const int n = std::atoi(keys->second.substr(at + 6, 2).c_str());
        std::string cell = n == 99 ? track : value(n);
        if (cell.empty()) continue;
        if (fieldCode == expiryCode) {
            const std::string stored = cell.substr(0, 4);
            const std::string rest = cell.size() > 4 ? cell.substr(4) : "";
            track = rest.substr(std::min(rest.size(), rest.find_first_not_of(" \t")));
            cell = stored == "2222" || stored.size() < 4
                       ? stored
                       : stored.substr(2, 2) + "/" + stored.substr(0, 2);
        } else if (fieldCode == "005") {
            cell = SwipeName(cell);
        } else if (fieldCode == accountCode) {
            account = cell;
            cell = MaskLastFour(cell);  // no listing shows a full card number
        }
        if (!cell.empty()) m_row.m_mapCells[label] = cell;
    }
}

bool CRecordSearch::AddResultRow(long position, std::initializer_list<std::string> lead) {
    std::vector<std::string> cells(lead);
    if (m_pPageSet)
        for (const std::string& label : m_pPageSet->m_arrColumnLabels) {
            const auto it = m_row.m_mapCells.find(label);
            cells.push_back(it != m_row.m_mapCells.end() ? it->second : std::string());
        }
    cells.push_back(m_row.m_strExtra);
    int row = -1;
    try {
        row = m_list.InsertItem(m_nFound, cells);
    } catch (const std::bad_alloc&) {
        row = -1;
    }
    if (row < 0) {
        OnListOutOfMemory();
        return false;
    }
    m_list.SetItemData(row, position);
    ++m_nFound;
    return true;
}

void CRecordSearch::SearchFiles(bool stopAtFirst) {
    for (std::size_t i = 0; i < m_arrFileNames.size(); ++i)
        if (FileInRange(i) && SearchFile(i, -1, stopAtFirst)) break;
}

void CRecordSearch::SearchOnward() {
    if (m_arrFileNames.empty()) return;
    const std::size_t current = std::min(m_nFile, m_arrFileNames.size() - 1);
    if (SearchFile(current, m_nRecordPos, true)) return;
    m_nRecordPos = 0;
    bool found = false;
    for (std::size_t i = current + 1; i < m_arrFileNames.size() && !found; ++i)
        found = FileInRange(i) && SearchFile(i, -1, true);
    for (std::size_t i = 0; i <= current && !found; ++i)
        found = FileInRange(i) && SearchFile(i, -1, true);
}

void CRecordSearch::AfterSearch() {
    if (m_list.GetItemCount() > 0 && !m_bShowAll) {
        Enable(nextId_, true);
        m_nFocusId = nextId_;
    } else {
        m_nFocusId = findId_;
    }
}

}  // namespace station
