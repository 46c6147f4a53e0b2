#pragma once
// The settled-transaction search: the engine's monthly history files of the last ten years,
// searched by a date range and the batch review's criteria; a found transaction's receipt can
// be printed again. It only reads the files. Toolkit-free; its window shows these members.
#include <map>
#include <string>
#include <vector>

#include "common/list_ctrl_ex.h"
#include "common/records.h"
#include "review/record_match.h"
#include "win32/clock.h"

namespace station {

class CZOVgui32View;
class CPageSet;

namespace lookup_id {
inline constexpr int kStartDate = 7008, kEndDate = 7009, kFind = 6999, kNext = 7003,
                     kReprint = 7006, kList = 7004, kType = 6984;
inline constexpr int kCard4 = 6986, kCard5 = 6988, kCard37 = 6990, kCard6 = 6987, kCard38 = 6989,
                     kCardOther = 6991;
}  // namespace lookup_id

// A calendar day.
struct CalendarDay {
    int year = 0, month = 0, day = 0;
    long Number() const;  // days since a fixed origin; ordering only
};

class CTransLookupDlg {
  public:
    explicit CTransLookupDlg(CZOVgui32View* view);

    MatchCriteria m_criteria;  // texts and card-type flags; codes set by the rebuild
    std::string m_strType;
    int m_bApproved = 1, m_bDeclined = 0, m_bDeleted = 0, m_bVoided = 0;
    bool m_bShowAll = true;
    std::string m_strStartDate, m_strEndDate;

    CListCtrlEx m_list;
    std::vector<std::string> m_arrTypes;
    std::string m_strClerkLabel, m_strCommentLabel;
    bool m_bVisible = false;
    int m_nFocusId = 0;
    bool IsEnabled(int id) const;
    void Enable(int id, bool on) { enabled_[id] = on; }

    bool ShowLookup(bool show);
    bool SyncDataFileSet();
    void RebuildForListKind(int listKind);
    bool IsFileMonthInRange(std::size_t monthIndex) const;
    bool ValidateCriteria();
    void ClearCriteria();
    void OnClearCriteria();
    void ClearResults();
    void EnableCriteria(bool on);
    void OnFind();
    void FindNext();
    // The result list could take no more rows: message 12021; the search stops there, its file
    // closed.
    void OnListOutOfMemory();
    void OnListItemChanged(int focused);
    bool PickFocusedTransaction();
    void LoadPickedTransaction();
    void LoadRecordForReprint();
    void OnReprint();
    void OnCancel();

    // Written by the date format: today, the ten-year limit.
    std::string FormatDay(const CalendarDay& day) const;
    const CalendarDay& Limit() const { return m_limit; }
    const std::vector<std::string>& MonthTexts() const { return m_arrMonths; }
    const std::vector<std::string>& FileNames() const { return m_arrFileNames; }
    const std::string& PathPrefix() const { return m_strPathPrefix; }
    const CListTransaction& Picked() const { return m_picked; }
    const CTransRecord& Record() const { return m_record; }

  private:
    struct Record2;
    bool SearchFile(std::size_t index, long after, bool stopAtFirst);
    bool MatchRecord(Record2& rec);
    bool FillRowFromRecord(Record2& rec);
    // False when the list could take no more rows (the search then stops).
    bool AddResultRow(long position);
    bool ReadDay(const std::string& text, CalendarDay& day) const;
    void AfterSearch();
    int DateFormat() const;

    CZOVgui32View* m_pView;
    CPageSet* m_pPageSet = nullptr;
    int m_nColumnCount = 0;
    std::string m_strStateText[4];  // approved, declined, deleted, voided
    std::string m_strAllTypes;
    CDataFileSet m_fileSet;
    win32::clock::LocalDateTime m_now{};
    CalendarDay m_limit;
    bool m_bCredit = false, m_bDebit = false, m_bCheck = false;
    int m_nFound = 0;
    const std::string m_strCardLetters = "cavms12345";
    std::vector<std::string> m_arrMonths, m_arrFileNames;
    std::string m_strPathPrefix;
    // The history folder's files by lower-cased name, read once per search: most of the ten
    // years' names are missing, and each would otherwise cost a look through the folder.
    std::map<std::string, std::string> m_mapFolder;
    void ReadFolder();
    std::size_t m_nFile = 0;
    long m_nRecordPos = 0;
    CalendarDay m_start, m_end;
    CListTransaction m_picked;
    CTransRecord m_record;
    CListRowData m_row;
    MatchCriteria m_search;  // taken at the start of each search
    std::map<int, bool> enabled_;
};

}  // namespace station
