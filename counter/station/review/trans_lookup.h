#pragma once
// The settled-transaction search: the engine's monthly history files of the last ten years,
// searched by a date range and the batch review's criteria; a found transaction's receipt can
// be printed again. It only reads the files. Toolkit-free; its window shows these members.
#include <map>
#include <string>
#include <vector>

#include "common/records.h"
#include "review/record_match.h"
#include "review/record_search.h"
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

class CTransLookupDlg : public CRecordSearch {
  public:
    explicit CTransLookupDlg(CZOVgui32View* view);

    MatchCriteria m_criteria;  // texts and card-type flags; codes set by the rebuild
    std::string m_strStartDate, m_strEndDate;

    bool ShowLookup(bool show);
    bool SyncDataFileSet() override;
    void RebuildForListKind(int listKind) override;
    bool IsFileMonthInRange(std::size_t monthIndex) const;
    bool ValidateCriteria();
    void ClearCriteria();
    void OnClearCriteria() override;
    void EnableCriteria(bool on) override;
    void OnFind() override;
    void FindNext() override;
    void OnListItemChanged(int focused) override;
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

  private:
    struct Record2;
    bool SearchFile(std::size_t index, long after, bool stopAtFirst) override;
    bool FileInRange(std::size_t index) const override { return IsFileMonthInRange(index / 10); }
    void DisableActions() override;
    bool MatchRecord(Record2& rec);
    bool FillRowFromRecord(Record2& rec);
    bool ReadDay(const std::string& text, CalendarDay& day) const;
    int DateFormat() const;

    win32::clock::LocalDateTime m_now{};
    CalendarDay m_limit;
    const std::string m_strCardLetters = "cavms12345";
    std::vector<std::string> m_arrMonths;
    std::string m_strPathPrefix;
    // The history folder's files by lower-cased name, read once per search: most of the ten
    // years' names are missing, and each would otherwise cost a look through the folder.
    std::map<std::string, std::string> m_mapFolder;
    void ReadFolder();
    CalendarDay m_start, m_end;
    MatchCriteria m_search;  // taken at the start of each search
};

}  // namespace station
