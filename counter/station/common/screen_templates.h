#pragma once
// The screen-template database "vandrell.mdb" (the transactions of a key group and their field
// rows) and the run-time description of the transaction pages built from it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/run_time_controls.h"

namespace station {

inline constexpr int kTemplateObjectError = -7, kTemplateDatabaseError = -1000,
                     kTemplateNoRows = -1001, kTemplateReadError = -1002;
inline constexpr int kAppendFieldIndex = 99;
inline constexpr const char* kTemplateDatabaseName = "vandrell.mdb";

// One row of "DisplayTable".
struct FieldTemplate {
    std::string code;  // first three characters
    unsigned char valueKind = 0;
    short minLength = 0, maxLength = 0;
    std::string restriction;  // first three characters
    int labelX = 0, labelY = 0, controlX = 0, controlY = 0;
    int labelWidth = 0, labelHeight = 0, controlWidth = 0, controlHeight = 0;
    bool display = false;
    unsigned char controlKind = 0;
    bool required = false;
    unsigned char fieldIndex = 0;
    std::string label;
};

// One row of "ValidTransaction" with its field rows.
struct TransactionTemplate {
    std::string name;
    std::string code;  // two characters
    int fieldCount = 0;
    std::string layoutKey;
    bool display = true;
    std::vector<FieldTemplate> fields;
    TransactionTemplate() = default;
    TransactionTemplate(const TransactionTemplate& other) { *this = other; }
    TransactionTemplate& operator=(const TransactionTemplate& other);
};

// The template database's file: in the main frame's program directory (the directory current
// when the station started), else the current directory.
std::string TemplateDatabasePath();

// The loader of one key group; lives for one load.
class CScreenTemplateDb {
  public:
    CScreenTemplateDb(std::vector<TransactionTemplate>& result, unsigned char paymentType,
                      unsigned char processor, unsigned char industry, unsigned char level,
                      std::string path = TemplateDatabasePath());
    ~CScreenTemplateDb();
    int Load();
    int Open();
    int ReadTransactions();
    int ReadFields(TransactionTemplate& transaction, int transactionNumber, int& count);

  private:
    struct Tables;
    std::vector<TransactionTemplate>& result_;
    unsigned char keys_[4];
    std::string path_;
    std::unique_ptr<Tables> tables_;
};

// The screen keys as the view has them: payment kind letter, processor key, industry letter,
// level value. 0 or the loader's negative code.
int LoadScreenTemplates(char paymentKind, char processorKey, char industryKey, int level,
                        std::vector<TransactionTemplate>& result);
// The key bytes of the letters above.
unsigned char PaymentTypeCode(char paymentKind);
unsigned char IndustryTypeCode(char industryKey);
unsigned char IndustryLevelCode(int level);

class CPageSet;
class CTransactionDef;

// A page window built for one layout; transactions of the same layout share it.
struct CPageWindow {
    bool shared = false;
    int fixedIds[3] = {5200, 5201, 5202};
    std::vector<CRunTimeControl*> controls;  // not owned: the fields own them
};

class CFieldDef {
  public:
    std::string m_strCode, m_strLabel;
    int m_nValueKind = 1;
    bool m_bRequired = false;
    short m_nMinLength = 0, m_nMaxLength = 0;
    std::string m_strRestriction;
    bool m_bDisplay = false;
    unsigned char m_nFieldIndex = kAppendFieldIndex;
    int m_nLabelX = 0, m_nLabelY = 0, m_nLabelWidth = 0, m_nLabelHeight = 0;
    int m_nControlX = 0, m_nControlY = 0, m_nControlWidth = 0, m_nControlHeight = 0;
    int m_nLabelId = 0;
    std::unique_ptr<CRunTimeControl> m_pLabel;
    int m_nControlId = 0;
    int m_nControlClass = kClassNumberEdit;
    std::unique_ptr<CRunTimeControl> m_pControl;
    int m_nValueHolderKind = 0;
    // Value kind 5 keeps an integer, the others a text.
    int m_nIntValue = 0;
    std::string m_strValue;
    std::vector<std::pair<int, int>> m_arrPairs;

    static constexpr int kClassNumberButton = 128, kClassNumberEdit = 129, kClassNumberStatic = 130,
                         kClassNumberCombo = 133;
};

class CTransactionDef {
  public:
    explicit CTransactionDef(CPageSet* owner = nullptr) : m_pOwner(owner) {}
    CPageSet* m_pOwner;
    std::string m_strName, m_strCode;
    int m_nFieldCount = 0;
    std::string m_strLayoutKey;
    bool m_bDisplay = true;
    int m_nTabIndex = -1;
    std::shared_ptr<CPageWindow> m_pPage;
    bool m_bPageShared = false;
    bool m_bFollowUp = false;
    // Indexed by field index; positions no field takes stay null.
    std::vector<std::unique_ptr<CFieldDef>> m_arrFields;

    // Builds the page window from the displayed fields unless it has one.
    void CreatePage();
    // Takes the page window of another transaction with the same field codes; FALSE otherwise.
    bool SharePageOf(const CTransactionDef* other);
};

class CPageSet {
  public:
    char m_cPaymentKind = '-', m_cProcessorKey = '-';
    void* m_pTabCtrl = nullptr;
    std::vector<std::unique_ptr<CTransactionDef>> m_arrTransactions;
    std::map<std::string, CTransactionDef*> m_mapPageByName;
    std::map<std::string, std::string> m_mapNameByCode;
    std::map<std::string, std::string> m_mapColumnsByLabel;
    std::map<std::string, std::string> m_mapLabelByFieldCode;
    std::vector<std::string> m_arrColumnLabels;

    void BuildColumnMaps();
};

// The column key of a field: "_", transaction code, field code, two-digit field index.
std::string ColumnKey(const std::string& transactionCode, const std::string& fieldCode,
                      int fieldIndex);

// Until the view's page builder takes its place: one definition per displayed template with
// all its fields, pages shared between equal layouts, and the column maps.
void BuildPageSet(CPageSet& set, char paymentKind, char processorKey,
                  const std::vector<TransactionTemplate>& templates);

}  // namespace station
