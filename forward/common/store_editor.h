#pragma once
// The editor of the machine's store list, shared by the teller and StoreDesk: a list of the
// stores where the user adds, edits and deletes; nothing reaches the registry before a confirmed
// close. The programs differ only in the parameters of StoreEditorStyle.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/store_information.h"
#include "ui/field_exchange.h"

namespace fwd {

struct StoreEditorStyle {
    // The rows in the reverse of the map's order (each entry inserted as the new first row).
    bool reverseRows;
    int merchantNumberId, storeNumberId;
    // Escape and the close box ask the save question (else they end without saving or asking).
    bool escapeAsks;
    std::uint32_t valueSize;
    // What an empty merchant number is told.
    const char* noMerchantNumber = "Must Enter a Store Number.";
};
inline constexpr StoreEditorStyle kTellerStoreEditor{false, 1068, 1069, false, 1000};
inline constexpr StoreEditorStyle kStoreDeskEditor{true, 1005, 1006, true, kLibraryValueSize};
// The web-store components' editor, whose list sorts its rows itself.
inline constexpr StoreEditorStyle kWebStoreEditor{false, 1005, 1006, true, kLibraryValueSize,
                                                  "Must Enter a Merchant Number."};

inline constexpr int kStoreNameId = 1004, kServerAddressId = 1007, kServerPortId = 1008;
inline constexpr char kStoreNameNotUnique[] = "Please make sure that Store Name is unique.";
inline constexpr char kSaveChangesQuestion[] = "Do you want to save changes?";

// The Store Information dialog bound to one entry.
class CStoreInfoDlg {
  public:
    CStoreInfoDlg(CStoreInformation& entry, const StoreEditorStyle& style);

    // The entry's values into the boxes; the changed flag cleared.
    void OnInitDialog();
    // A box's text changed (the window tells).
    void OnChange() { m_bChanged = true; }
    // True when the values are taken into the entry; false leaves the dialog open with the focus
    // in FocusId().
    bool OnOK();

    ui::CEditText& Box(int controlId);
    int FocusId() const { return focusId_; }
    // The text limit of a box (0: none).
    int Limit(int controlId) const;
    int MerchantNumberId() const { return style_.merchantNumberId; }
    int StoreNumberId() const { return style_.storeNumberId; }
    bool m_bChanged = false;

  private:
    CStoreInformation& entry_;
    StoreEditorStyle style_;
    std::map<int, ui::MemoryEdit> boxes_;
    int focusId_ = kStoreNameId;
};

class CStoreListDlg {
  public:
    // runInfo shows the Store Information dialog modally and answers win32::kIdOk or kIdCancel.
    CStoreListDlg(const StoreEditorStyle& style, std::function<int(CStoreInfoDlg&)> runInfo);

    void OnInitDialog();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    // "Close": true when the dialog ends (with OK).
    bool OnClose();
    // Escape or the close box: true when the dialog ends; Result() tells how.
    bool OnCancel();

    using Row = std::array<std::string, 5>;
    const std::vector<Row>& Rows() const { return rows_; }
    // The first selected row (-1: none), as the window's list has it.
    int m_nSelected = -1;
    int Result() const { return result_; }
    bool HasChanges() const { return changes_; }
    const std::vector<std::string>& RemovedNames() const { return removed_; }
    CStoreInformationMap& Map() { return map_; }
    // Told when the rows are refilled.
    std::function<void()> onRefill;

    static constexpr const char* kHeadings[5] = {"Store Name", "Merchant #", "Store #",
                                                 "Server IP", "Port"};
    static constexpr int kWidths[5] = {198, 89, 51, 82, 38};
    static constexpr int kCentred = 2;  // the column "Store #"

  private:
    void Fill();
    CStoreInformation* Selected();

    StoreEditorStyle style_;
    std::function<int(CStoreInfoDlg&)> runInfo_;
    CStoreInformationMap map_;
    std::vector<std::string> removed_;
    std::vector<Row> rows_;
    bool changes_ = false;
    int result_ = 0;
};

}  // namespace fwd
