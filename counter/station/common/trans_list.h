#pragma once
// The main view's list of the open batch of one payment kind: columns from the kind's page set,
// one row per record of the engine's data files whose transaction is on the pages.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/card_swipe.h"
#include "common/list_ctrl_ex.h"
#include "common/records.h"

namespace station {

class CZOVgui32View;
class CPageSet;

inline constexpr unsigned kHeadingStatus = 11585, kHeadingTransaction = 11569,
                          kHeadingCardType = 11586;
inline constexpr unsigned kStatusApproved = 12010, kStatusDeclined = 12011, kStatusDeleted = 12012,
                          kStatusVoided = 12013;
inline constexpr unsigned kBaseName = 15000, kTrainingBaseName = 15001;
inline constexpr unsigned kOffLinePickQuestion = 13023;
inline constexpr int kFixedColumnWidth = 60, kLabelColumnPadding = 10;

class CTransListCtrl : public CAccelListCtrl {
  public:
    std::string m_strLastRequest, m_strLastAnswer;

    void SetupColumns(int listKind, CZOVgui32View* view);
    void RefreshFiles(bool force);
    void ReloadRows();
    bool OpenFile();
    void CloseFile();
    bool ReadLine();
    bool ParseRecord();
    void AddRow();
    // Reflected notifications.
    void OnOutOfMemory();
    void OnDoubleClick();

    const std::vector<std::string>& DataFileNames() const { return m_arrFileNames; }
    const CDataFileSet& FileSet() const { return m_fileSet; }
    int ListKind() const { return m_fileSet.m_nListKind; }
    // Times the rows were read again.
    int Reloads() const { return reloads_; }

  private:
    CZOVgui32View* m_pView = nullptr;
    CPageSet* m_pPageSet = nullptr;
    int m_nColumnCount = 0;
    int m_nRow = 0;
    CListRowData m_row;
    CDataFileSet m_fileSet;
    std::vector<std::string> m_arrFileNames;
    std::string m_strFileName, m_strNewestFile;
    RecordFile m_file;
    std::string m_strRequest, m_strAnswer;
    CListTransaction m_picked;
    std::streamoff m_nLinePos = 0;  // where the current request line starts
    std::streamoff m_nFileOffset = 0;
    int reloads_ = 0;

    // What each label column takes from a record of one transaction code, worked out from the
    // column keys once per code.
    enum class CellKind { Plain, Masked, Expiry, Swipe, Account };
    struct CellPlan {
        std::size_t label;  // index into the page set's column labels
        int fieldIndex;
        CellKind kind;
    };
    // A transaction code seen in the files: whether it is on the pages, its name there and its
    // cells. Data files hold few codes; past kMaxCodes the plans are not kept.
    struct CodeEntry {
        std::string code;
        bool listed;  // on the pages
        std::string name;
        std::vector<CellPlan> plan;
    };
    static constexpr std::size_t kMaxCodes = 64;
    const CodeEntry* EntryFor(const std::string& code);
    void Plan(CodeEntry& entry);
    std::vector<CodeEntry> codes_;
    CodeEntry uncached_;
    std::string statusTexts_[4];  // approved, deleted, declined, voided
    const std::string& CardTypeName(unsigned nameId);
    // Work space of one record, kept between records.
    std::vector<std::string_view> fields_, answerFields_, rowCells_;
    std::string code_, remainder_;
    std::size_t fieldsNeeded_ = 1;  // of a request line, by the page set's column keys
    CCardTrackData card_;
    std::vector<std::pair<unsigned, std::string>> cardNames_;
};

}  // namespace station
