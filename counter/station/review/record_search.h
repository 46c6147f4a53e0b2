#pragma once
// What the batch review and the settled-transaction search share: the criteria of state and
// type, the result list and its rows, the file-set change tests and the search loop over their
// files. Each dialog names its own files and reads its own records.
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/list_ctrl_ex.h"
#include "common/records.h"

namespace station {

class CZOVgui32View;
class CPageSet;

class CRecordSearch {
  public:
    virtual ~CRecordSearch() = default;
    CRecordSearch(const CRecordSearch&) = delete;
    CRecordSearch& operator=(const CRecordSearch&) = delete;

    std::string m_strType;
    int m_bApproved = 1, m_bDeclined = 0, m_bDeleted = 0, m_bVoided = 0;
    bool m_bShowAll = true;

    // What the window shows.
    CListCtrlEx m_list;
    std::vector<std::string> m_arrTypes;
    std::string m_strClerkLabel, m_strCommentLabel;
    bool m_bVisible = false;
    int m_nFocusId = 0;
    bool IsEnabled(int id) const;
    void Enable(int id, bool on) { enabled_[id] = on; }

    // Brings the dialog up to date with the view's data-file set; false when the view has none
    // (or, for a dialog that needs them, its directories are not known).
    virtual bool SyncDataFileSet() = 0;
    virtual void RebuildForListKind(int listKind) = 0;
    virtual void EnableCriteria(bool on) = 0;
    virtual void OnFind() = 0;
    virtual void FindNext() = 0;
    virtual void OnClearCriteria() = 0;
    // The row now in focus (-1: none) decides the actions.
    virtual void OnListItemChanged(int focused) = 0;
    void ClearResults();
    // The result list could take no more rows: message 12021; the search stops there, its file
    // closed.
    void OnListOutOfMemory();

    const CListTransaction& Picked() const { return m_picked; }
    const CTransRecord& Record() const { return m_record; }

  protected:
    // The titles of the state, transaction name and card type columns.
    static constexpr unsigned kColumnState = 11585, kColumnName = 11569, kColumnCardType = 11586;

    // findId and nextId: the dialog's Find and Find Next buttons.
    CRecordSearch(CZOVgui32View* view, int findId, int nextId);

    // Hides, or shows up to date (then shown runs), the focus on Find; false without a file set.
    bool ShowSearch(bool show, const std::function<void()>& shown);
    // The view's data-file set, its list kind and processor keys copied in; when they changed
    // (kindChanged) the dialog is rebuilt for the list kind. Null when the view has none.
    const CDataFileSet* TakeFileSet(bool& kindChanged);
    // Copies what names the data files: the data directory, the multi-user and training modes,
    // and with openBatch the off-line mode, the second directory and the batch letters; true
    // when any of them changed.
    bool TakeDataFiles(const CDataFileSet& set, bool openBatch);

    // The start of a rebuild for a list kind: the list empty and without columns, the page set
    // the view has now (false: none) with its shown transactions as the type list ("all types"
    // first when there are more than one), the kind's processor flags and the states as at
    // start.
    bool BeginRebuild(int listKind);
    // From column first on, a column for each of the page set's labels (approval and reference
    // codes 0 wide); keys shorter than minKeys give no field code.
    int InsertLabelColumns(int first, std::size_t minKeys);

    // The index of a stored state in m_strStateText (approved, declined, deleted, voided); -1
    // for a state of no such kind.
    static int StateIndex(char state);
    // Whether a record's transaction code is one of the page set's, of the type asked for and of
    // the dialog's payment kind; name receives the transaction's name.
    bool TypeMatches(const std::string& code, std::string& name) const;
    // Whether the state criteria take a state of that index.
    bool StateWanted(int index) const;
    // The row's cell of each column label of the record's transaction code, as the list shows
    // it: value(n) is column index n in clear; the expiry shows as MM/YY with the swipe after it
    // kept in track (column 99 shows it), the name of a swipe, the account with only its last
    // four digits (its clear text in account).
    void FillColumnCells(const std::string& code, const std::function<std::string(int)>& value,
                         const std::string& expiryCode, const std::string& accountCode,
                         std::string& track, std::string& account);
    // The row as a list row: the lead cells, a cell per column label, the extra cell last; false
    // (after message 12021) when the list could take no more.
    bool AddResultRow(long position, std::initializer_list<std::string> lead);

    // The search loop: each file in range from the first (to the first match with stopAtFirst),
    // or on from the last match: the rest of its file, the files after it and round to it.
    void SearchFiles(bool stopAtFirst);
    void SearchOnward();
    // Searches file index (after: skip records starting at or before that position; -1 none);
    // true when a match was added and stopAtFirst, or the list is full.
    virtual bool SearchFile(std::size_t index, long after, bool stopAtFirst) = 0;
    virtual bool FileInRange(std::size_t index) const {
        (void)index;
        return true;
    }
    virtual void DisableActions() = 0;
    void AfterSearch();

    CZOVgui32View* m_pView;
    CPageSet* m_pPageSet = nullptr;
    int m_nColumnCount = 0;
    std::string m_strStateText[4];  // approved, declined, deleted, voided
    std::string m_strAllTypes;
    CDataFileSet m_fileSet;
    bool m_bCredit = false, m_bDebit = false, m_bCheck = false;
    int m_nFound = 0;
    std::vector<std::string> m_arrFileNames;
    std::size_t m_nFile = 0;
    long m_nRecordPos = 0;
    CListTransaction m_picked;
    CTransRecord m_record;
    CListRowData m_row;

  private:
    const int findId_, nextId_;
    std::map<int, bool> enabled_;
};

}  // namespace station
