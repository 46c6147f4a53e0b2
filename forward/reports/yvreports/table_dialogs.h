#pragma once
// The entry dialogs of the configuration tables: one merchant or one store typed in, and the
// merchant and store numbers the transactions hold, to pick from. No toolkit types: a window
// shows each, and tests answer them directly.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fwd {

class CODBCConnection;

// One STORE_LIST row in memory.
class CStoreListEntry {
  public:
    // From a query row's column texts.
    CStoreListEntry(const std::string& merchant_id, const std::string& store_id, std::string name,
                    std::string number);
    CStoreListEntry(std::int32_t merchant_id, std::int32_t store_id, std::string name, std::string number);

    std::int32_t GetMerchantId() const { return merchant_id_; }
    std::int32_t GetStoreId() const { return store_id_; }
    const std::string& GetStoreName() const { return name_; }
    const std::string& GetStoreNumber() const { return number_; }
    void SetMerchantId(std::int32_t id) { merchant_id_ = id; }
    void SetMerchantId(const std::string& id);
    void SetStoreId(std::int32_t id) { store_id_ = id; }
    void SetStoreId(const std::string& id);
    void SetStoreName(std::string name) { name_ = std::move(name); }
    void SetStoreNumber(std::string number) { number_ = std::move(number); }

  private:
    std::int32_t merchant_id_, store_id_;
    std::string name_, number_;
};

// The leading decimal digits of an id column's text ("12.0" is 12); 0 without any.
std::int32_t DecimalId(const std::string& text);

// A key typed into a digits-only edit of at most `limit` characters; false when it is dropped.
bool TypeDigit(std::string& text, std::size_t limit, int ch);

// A list of one column's distinct values in the transactions, to pick one from.
class CDistinctListDlg {
  public:
    CDistinctListDlg(CODBCConnection& connection, std::string sql)
        : connection_(connection), sql_(std::move(sql)) {}

    std::vector<std::string> list;
    int selection = -1;
    std::string chosen;

    // A failed query leaves the list empty without a message.
    void OnInitDialog();
    // OK and a double click: the selected text, empty without one.
    void OnOk();

  private:
    CODBCConnection& connection_;
    std::string sql_;
};

// "Merchant List": the merchant numbers of YV_TRANSACTION.
class CMerchantListDlg : public CDistinctListDlg {
  public:
    explicit CMerchantListDlg(CODBCConnection& connection)
        : CDistinctListDlg(connection, "SELECT DISTINCT MERCHANT_NUMBER FROM YV_TRANSACTION") {}
};

// "Store List": the store numbers of YV_TRANSACTION.
class CStoreListDlg : public CDistinctListDlg {
  public:
    explicit CStoreListDlg(CODBCConnection& connection)
        : CDistinctListDlg(connection, "SELECT DISTINCT STORE_NUMBER FROM YV_TRANSACTION") {}
};

// "Merchant Information": a 12-digit merchant number and a name.
class CMerchantInfoDlg {
  public:
    static constexpr std::size_t kNumberLimit = 12, kNameLimit = 20;
    enum class Field { kNumber, kName };

    explicit CMerchantInfoDlg(CODBCConnection& connection) : connection_(connection) {}

    // Preset by the caller, read after OK.
    std::string number, name;
    Field focus = Field::kNumber;
    // "Merchant List", modal; true when it ended with OK. Not shown when missing.
    std::function<bool(CMerchantListDlg&)> merchant_list;

    bool OnNumberChar(int ch) { return TypeDigit(number, kNumberLimit, ch); }
    // "...": the chosen number replaces the typed one.
    void OnBrowse();
    // True when the dialog ends with OK; else a message and the focus on the field at fault.
    bool OnOk();

  private:
    CODBCConnection& connection_;
};

// "Store Information": a 4-digit store number and a name for the merchant shown.
class CStoreInfoDlg {
  public:
    static constexpr std::size_t kNumberLimit = 4, kNameLimit = 20;
    enum class Field { kNumber, kName };

    explicit CStoreInfoDlg(CODBCConnection& connection) : connection_(connection) {}

    std::string merchant_name;
    std::string number, name;
    Field focus = Field::kNumber;
    std::function<bool(CStoreListDlg&)> store_list;

    bool OnNumberChar(int ch) { return TypeDigit(number, kNumberLimit, ch); }
    void OnBrowse();
    bool OnOk();

  private:
    CODBCConnection& connection_;
};

}  // namespace fwd
