#pragma once
// The batch review: a search over the engine's open-batch data files of one payment kind, a
// result list, and the actions on the transaction in focus (open, copy, reprint, follow-up,
// delete, restore). Toolkit-free; its window shows these members.
#include <map>
#include <string>
#include <vector>

#include "common/records.h"
#include "review/data_file_rewrite.h"
#include "review/record_match.h"
#include "review/record_search.h"

namespace station {

class CZOVgui32View;
class CPageSet;

// Control and command ids of the batch review.
namespace review_id {
inline constexpr int kAccount = 6503, kClerk = 6504, kComment = 6505, kAmount = 6506,
                     kExpiry = 6535, kName = 6527, kType = 6517;
inline constexpr int kCard4 = 6511, kCard5 = 6512, kCard37 = 6513, kCard38 = 6514, kCard6 = 6518,
                     kCardOther = 6515;
inline constexpr int kApproved = 6540, kDeclined = 6536, kDeleted = 6537, kVoided = 6538;
inline constexpr int kAllMatches = 6522, kOneAtATime = 6523;
inline constexpr int kFind = 6507, kNext = 6520, kClearCriteria = 6516, kClearResults = 6521;
inline constexpr int kList = 6510, kOk = 10006, kCopy = 6526, kReprint = 6525, kConvert = 6541,
                     kDelete = 6542, kRestore = 6532, kHelp = 6524, kCancel = 10208;
inline constexpr int kConvertFirst = 500;
}  // namespace review_id

class CBatchReviewDlg : public CRecordSearch {
  public:
    explicit CBatchReviewDlg(CZOVgui32View* view);

    // Criteria as the controls give them.
    std::string m_strClerk, m_strComment, m_strAccount, m_strExpiry, m_strAmount, m_strName;
    // Card types 6511, 6512, 6513, 6518, 6514, 6515.
    int m_bCard[6] = {1, 1, 1, 1, 1, 1};

    // What the window shows besides the list.
    std::string m_strTitle, m_strOkCaption;

    // Show (bringing the file set up to date) or hide; false without a file set.
    bool ShowReview(bool show, const CListTransaction* picked = nullptr);
    bool SyncDataFileSet() override;
    void RebuildForListKind(int listKind) override;
    void SetCheckOutMode(bool on);
    void OnFind() override;
    void FindNext() override;
    void OnClearCriteria() override;
    void ClearCriteria();
    void EnableCriteria(bool on) override;
    void SetCriteriaFromTransaction(const CListTransaction& picked);
    void OnListItemChanged(int focused) override;
    // The capture state of a data file from the engine: 'H', 'T' or 'U'.
    char QueryFileCapture(const std::string& account, const std::string& key);

    bool PickFocusedTransaction();
    void LoadPickedTransaction();
    void LoadRecordForCopy();
    bool RewriteDataFile(RewriteMode mode, const std::string& newRecord = {});
    bool ExceedsOriginalAuth(const std::string& recordText) const;
    // The follow-up names Convert offers for the focused row (commands 500, 501, 502).
    std::vector<std::string> ConvertTargets() const;
    void OnOK();
    void OnCopyForEditing();
    void OnReprint();
    void OnConvertTarget(int command);
    void OnDelete();
    void OnRestore();
    // The dialog's own Cancel (and Escape); button 10208 only clears and hides.
    void OnCancel(bool ownCancel);

    const std::vector<std::string>& DataFileNames() const { return m_arrFileNames; }
    const std::string& CaptureStates() const { return m_strCapture; }
    const CDataFileSet& FileSet() const { return m_fileSet; }
    int ColumnCount() const { return m_nColumnCount; }

  private:
    struct Parsed;
    bool SearchFile(std::size_t index, long after, bool stopAtFirst) override;
    bool MatchRecord(Parsed& rec);
    bool FillRowFromRecord(Parsed& rec);
    void DisableActions() override;
    std::string LabelValue(const std::string& fieldCode) const;
    int FieldIndexIn(const std::string& fieldCode, const std::string& code) const;
    MatchCriteria Criteria() const;
    std::string CodeOfName(const std::string& name) const;

    std::string m_strClerkCode = "CMc", m_strCommentCode = "CMM", m_strAccountCode = "ACT",
                m_strExpiryCode = "EXP", m_strAmountCode = "AMT", m_strNameCode = "005";
    std::string m_strCapture;
    char m_cBatchLetter = ' ';
    std::string m_strPickedAccount;  // in clear, for the engine and the copy
    MatchCriteria m_criteria;        // taken at the start of each search
};

}  // namespace station
