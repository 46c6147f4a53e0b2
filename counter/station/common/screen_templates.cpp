#include "common/screen_templates.h"

#include <cctype>
#include <new>

#include "jet/jet.h"
#include "shell/main_frame.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "win32/file_names.h"
#include "win32/last_error.h"
#include "win32/text_format.h"

namespace station {
namespace {

constexpr std::size_t kCodeLength = 3, kTextLength = 259;
constexpr int kSpareFields = 11;
constexpr std::size_t kExpiryLabelLength = 8;

const char* const kKeyColumns[] = {"PaymentType", "ProcessorCode", "IndustryType", "IndustryLevel",
                                   "TransactionNumber"};

bool SameKeys(const jet::TableRecordset& rs, const std::vector<std::int64_t>& key) {
    for (std::size_t i = 0; i < key.size(); ++i)
        if (rs.GetInt(kKeyColumns[i]) != key[i]) return false;
    return true;
}

int ControlClassOf(const FieldTemplate& f) {
    switch (f.controlKind) {
        case 3:
            return CFieldDef::kClassNumberCombo;
        case 4:
            return CFieldDef::kClassNumberStatic;
        case 2:
        case 5:
            return CFieldDef::kClassNumberButton;
        default:
            return f.code == "CMc" || f.code == "VA2" || f.code == "E07"
                       ? CFieldDef::kClassNumberCombo
                       : CFieldDef::kClassNumberEdit;
    }
}

const char* ClassNameOf(int controlClass) {
    switch (controlClass) {
        case CFieldDef::kClassNumberButton:
            return kClassButton;
        case CFieldDef::kClassNumberStatic:
            return kClassStatic;
        case CFieldDef::kClassNumberCombo:
            return kClassComboBox;
        default:
            return kClassEdit;
    }
}

bool IsFollowUp(const std::string& code) {
    return code == "CO" || code == "C2" || code == "CR" || code == "C5" || code == "CX";
}

}  // namespace

struct CScreenTemplateDb::Tables {
    std::unique_ptr<jet::Database> db;
    std::unique_ptr<jet::TableRecordset> valid, detail, display;
};

TransactionTemplate& TransactionTemplate::operator=(const TransactionTemplate& other) {
    if (this == &other) return *this;
    name = other.name;
    fieldCount = other.fieldCount;
    layoutKey = other.layoutKey;
    display = other.display;
    fields = other.fields;
    code = other.code.substr(0, 2);
    return *this;
}

std::string TemplateDatabasePath() {
    std::string dir;
    if (CZOVgui32App* app = TheApp(); app && app->MainFrame())
        dir = app->MainFrame()->Settings().m_strProgramDir;
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    return win32::map_file_name(dir + kTemplateDatabaseName);
}

CScreenTemplateDb::CScreenTemplateDb(std::vector<TransactionTemplate>& result,
                                     unsigned char paymentType, unsigned char processor,
                                     unsigned char industry, unsigned char level, std::string path)
    : result_(result), keys_{paymentType, processor, industry, level}, path_(std::move(path)) {}

CScreenTemplateDb::~CScreenTemplateDb() = default;

int CScreenTemplateDb::Load() {
    const int rc = Open();
    return rc == 0 ? ReadTransactions() : rc;
}

int CScreenTemplateDb::Open() {
    try {
        tables_ = std::make_unique<Tables>();
        std::string error;
        bool ok = (tables_->db = jet::Database::Open(path_, &error)) != nullptr;
        const std::pair<const char*, const char*> opens[] = {
            {"ValidTransaction", "ValidTransTableIndex"},
            {"TransactionDetail", "ValidDetailTableIndex"},
            {"DisplayTable", "DisplayTableIndex"}};
        std::unique_ptr<jet::TableRecordset>* sets[] = {&tables_->valid, &tables_->detail,
                                                        &tables_->display};
        for (int i = 0; ok && i < 3; ++i) {
            *sets[i] = std::make_unique<jet::TableRecordset>(*tables_->db, opens[i].first);
            ok = (*sets[i])->Open(&error) && (*sets[i])->SetCurrentIndex(opens[i].second, &error);
        }
        if (!ok) {
            StationMessageBox(
                win32::format_text("ErrorID = %ld", {static_cast<long long>(win32::last_error())}));
            tables_.reset();
            return kTemplateDatabaseError;
        }
    } catch (const std::bad_alloc&) {
        tables_.reset();
        return kTemplateObjectError;
    }
    return 0;
}

int CScreenTemplateDb::ReadTransactions() {
    jet::TableRecordset& rs = *tables_->valid;
    const std::vector<std::int64_t> group{keys_[0], keys_[1], keys_[2], keys_[3]};
    std::string error;
    if (!rs.Seek(group, &error)) return error.empty() ? kTemplateNoRows : kTemplateReadError;
    result_.clear();
    result_.reserve(50);
    // The key group ends at the next group's first row or at the table's end.
    for (bool first = true; !rs.IsEOF() && SameKeys(rs, group); first = false) {
        if (!first && rs.GetInt("TransactionNumber") == 1) break;
        TransactionTemplate t;
        t.name = rs.GetText("TransactionName").substr(0, kTextLength);
        t.code = rs.GetText("TransactionCode").substr(0, 2);
        t.fieldCount = static_cast<int>(rs.GetInt("FieldNumber"));
        t.layoutKey = rs.GetText("FieldString").substr(0, kTextLength);
        t.display = rs.GetBool("DisplayFlag");
        t.fields.reserve(static_cast<std::size_t>(std::max(0, t.fieldCount) + kSpareFields));
        int count = 0;
        const int rc = ReadFields(t, static_cast<int>(rs.GetInt("TransactionNumber")), count);
        if (rc == kTemplateReadError) return rc;
        result_.push_back(std::move(t));
        if (!rs.MoveNext(&error)) return kTemplateReadError;
    }
    result_.shrink_to_fit();
    return 0;
}

int CScreenTemplateDb::ReadFields(TransactionTemplate& transaction, int transactionNumber,
                                  int& count) {
    count = 0;
    jet::TableRecordset& rs = *tables_->display;
    const std::vector<std::int64_t> key{keys_[0], keys_[1], keys_[2], keys_[3], transactionNumber};
    std::string error;
    if (!rs.Seek(key, &error)) return error.empty() ? kTemplateNoRows : kTemplateReadError;
    // Only the transaction's own rows, whatever its field count says.
    for (; !rs.IsEOF() && SameKeys(rs, key); ++count) {
        FieldTemplate f;
        f.code = rs.GetText("FieldCode").substr(0, kCodeLength);
        f.valueKind = static_cast<unsigned char>(rs.GetInt("FieldType"));
        f.minLength = static_cast<short>(rs.GetInt("MiniumLength"));
        f.maxLength = static_cast<short>(rs.GetInt("MaxiumLength"));
        f.restriction = rs.GetText("Restriction").substr(0, kCodeLength);
        f.labelX = static_cast<short>(rs.GetInt("LabelX"));
        f.labelY = static_cast<short>(rs.GetInt("LabelY"));
        f.controlX = static_cast<short>(rs.GetInt("ControlX"));
        f.controlY = static_cast<short>(rs.GetInt("ControlY"));
        f.labelWidth = static_cast<short>(rs.GetInt("LabelWidth"));
        f.labelHeight = static_cast<short>(rs.GetInt("LabelHeight"));
        f.controlWidth = static_cast<short>(rs.GetInt("ControlWidth"));
        f.controlHeight = static_cast<short>(rs.GetInt("ControlHeight"));
        f.display = rs.GetBool("DisplayFlag");
        f.controlKind = static_cast<unsigned char>(rs.GetInt("ControlType"));
        f.required = rs.GetBool("Required");
        f.fieldIndex = static_cast<unsigned char>(rs.GetInt("FieldIndex"));
        f.label = rs.GetText("LabelName").substr(0, kTextLength);
        transaction.fields.push_back(std::move(f));
        if (!rs.MoveNext(&error)) return kTemplateReadError;
    }
    return 0;
}

unsigned char PaymentTypeCode(char paymentKind) {
    return static_cast<unsigned char>(
        paymentKind == 'C' || paymentKind == 'D' || paymentKind == 'G' ? paymentKind : 'C');
}

unsigned char IndustryTypeCode(char industryKey) {
    switch (industryKey) {
        case '1':
            return 13;
        case 'A':
            return 6;
        case 'C':
            return 10;
        case 'F':
            return 7;
        case 'G':
            return 12;
        case 'H':
            return 5;
        case 'I':
            return 9;
        case 'M':
            return 2;
        case 'P':
            return 8;
        case 'T':
            return 3;
        case 'U':
            return 4;
        case 'V':
            return 11;
        case 'X':
            return 15;
        case 'Y':
            return 14;
        default:
            return 1;
    }
}

unsigned char IndustryLevelCode(int level) {
    if ((level >= 0 && level <= 7) || level == 9) return static_cast<unsigned char>(level);
    if (level == 'o') return 6;
    if (level == 'x') return 7;
    return 9;
}

int LoadScreenTemplates(char paymentKind, char processorKey, char industryKey, int level,
                        std::vector<TransactionTemplate>& result) {
    CScreenTemplateDb reader(result, PaymentTypeCode(paymentKind),
                             static_cast<unsigned char>(processorKey),
                             IndustryTypeCode(industryKey), IndustryLevelCode(level));
    return reader.Load();
}

void CTransactionDef::CreatePage() {
    if (m_pPage) return;
    m_pPage = std::make_shared<CPageWindow>();
    int nextId = 3200;
    for (auto& f : m_arrFields) {
        if (!f || !f->m_bDisplay) continue;
        if (!f->m_strLabel.empty()) {
            f->m_nLabelId = nextId++;
            f->m_pLabel = std::make_unique<CRunTimeControl>(kClassStatic, 0);
        }
        f->m_nControlId = nextId++;
        f->m_pControl = std::make_unique<CRunTimeControl>(
            ClassNameOf(f->m_nControlClass), ui::kWsTabStop,
            ui::Rect{f->m_nControlX, f->m_nControlY, f->m_nControlX + f->m_nControlWidth,
                     f->m_nControlY + f->m_nControlHeight});
        m_pPage->controls.push_back(f->m_pControl.get());
    }
}

bool CTransactionDef::SharePageOf(const CTransactionDef* other) {
    if (!other || other->m_arrFields.size() != m_arrFields.size() || !other->m_pPage) return false;
    for (std::size_t i = 0; i < m_arrFields.size(); ++i) {
        const CFieldDef* a = m_arrFields[i].get();
        const CFieldDef* b = other->m_arrFields[i].get();
        if (!a != !b || (a && a->m_strCode != b->m_strCode)) return false;
    }
    for (std::size_t i = 0; i < m_arrFields.size(); ++i) {
        CFieldDef* mine = m_arrFields[i].get();
        const CFieldDef* theirs = other->m_arrFields[i].get();
        if (!mine || !theirs->m_bDisplay) continue;
        if (theirs->m_nLabelId) {
            mine->m_nLabelId = theirs->m_nLabelId;
            mine->m_nLabelX = theirs->m_nLabelX, mine->m_nLabelY = theirs->m_nLabelY;
            mine->m_nLabelWidth = theirs->m_nLabelWidth;
            mine->m_nLabelHeight = theirs->m_nLabelHeight;
            mine->m_pLabel = std::make_unique<CRunTimeControl>(kClassStatic, 0);
            if (mine->m_strCode == "EXP")
                mine->m_strLabel = mine->m_strLabel.substr(0, kExpiryLabelLength);
        }
        if (theirs->m_nControlId) {
            mine->m_nControlId = theirs->m_nControlId;
            mine->m_nControlX = theirs->m_nControlX, mine->m_nControlY = theirs->m_nControlY;
            mine->m_nControlWidth = theirs->m_nControlWidth;
            mine->m_nControlHeight = theirs->m_nControlHeight;
            const int cls = mine->m_nControlClass;
            mine->m_pControl = std::make_unique<CRunTimeControl>(
                cls == CFieldDef::kClassNumberButton  ? kClassButton
                : cls == CFieldDef::kClassNumberCombo ? kClassComboBox
                                                      : kClassEdit);
            if (cls == CFieldDef::kClassNumberEdit) {
                mine->m_nIntValue = 0;
                mine->m_strValue.clear();
                mine->m_nValueHolderKind = theirs->m_nValueHolderKind;
            }
            mine->m_arrPairs = theirs->m_arrPairs;
        }
    }
    m_pPage = other->m_pPage;
    m_bPageShared = true;
    m_pPage->shared = true;
    return true;
}

std::string ColumnKey(const std::string& transactionCode, const std::string& fieldCode,
                      int fieldIndex) {
    std::string index = std::to_string(fieldIndex);
    if (fieldIndex < 0 || index.size() > 2) index = "99";
    if (index.size() == 1) index = "0" + index;
    return "_" + transactionCode + fieldCode + index;
}

void CPageSet::BuildColumnMaps() {
    m_mapPageByName.clear(), m_mapNameByCode.clear();
    m_mapColumnsByLabel.clear(), m_mapLabelByFieldCode.clear();
    m_arrColumnLabels.clear();
    for (auto& t : m_arrTransactions) {
        if (!t->m_bDisplay) continue;
        m_mapPageByName[t->m_strName] = t.get();
        m_mapNameByCode[t->m_strCode] = t->m_strName;
        for (auto& f : t->m_arrFields) {
            if (!f || !f->m_bDisplay || f->m_strLabel.empty()) continue;
            if (f->m_strCode.rfind("00", 0) == 0 && f->m_strCode != "005") continue;
            const std::string key = ColumnKey(t->m_strCode, f->m_strCode, f->m_nFieldIndex);
            auto it = m_mapColumnsByLabel.find(f->m_strLabel);
            if (it == m_mapColumnsByLabel.end()) {
                m_mapColumnsByLabel[f->m_strLabel] = key;
                m_arrColumnLabels.push_back(f->m_strLabel);
            } else if (it->second.find("_" + t->m_strCode) == std::string::npos) {
                it->second += key;
            }
            m_mapLabelByFieldCode.emplace(f->m_strCode, f->m_strLabel);
        }
    }
}

void BuildPageSet(CPageSet& set, char paymentKind, char processorKey,
                  const std::vector<TransactionTemplate>& templates) {
    set.m_arrTransactions.clear();
    set.m_cPaymentKind = paymentKind;
    set.m_cProcessorKey = processorKey;
    for (const TransactionTemplate& t : templates) {
        if (!t.display) continue;
        auto def = std::make_unique<CTransactionDef>(&set);
        def->m_strName = t.name, def->m_strCode = t.code;
        def->m_nFieldCount = t.fieldCount, def->m_strLayoutKey = t.layoutKey;
        def->m_bDisplay = t.display;
        def->m_bFollowUp = IsFollowUp(t.code);
        std::size_t nextFree = static_cast<std::size_t>(std::max(0, t.fieldCount));
        for (const FieldTemplate& ft : t.fields) {
            auto f = std::make_unique<CFieldDef>();
            f->m_strCode = ft.code, f->m_strLabel = ft.label;
            f->m_nValueKind = ft.code == "004" ? 5 : ft.valueKind;
            f->m_bRequired = ft.required;
            f->m_nMinLength = ft.minLength, f->m_nMaxLength = ft.maxLength;
            f->m_strRestriction = ft.restriction;
            f->m_bDisplay = ft.display;
            f->m_nFieldIndex = ft.fieldIndex;
            f->m_nLabelX = ft.labelX, f->m_nLabelY = ft.labelY;
            f->m_nLabelWidth = ft.labelWidth, f->m_nLabelHeight = ft.labelHeight;
            f->m_nControlX = ft.controlX, f->m_nControlY = ft.controlY;
            f->m_nControlWidth = ft.controlWidth, f->m_nControlHeight = ft.controlHeight;
            f->m_nControlClass = ControlClassOf(ft);
            f->m_nValueHolderKind = f->m_nValueKind == 5 ? 1 : 0;
            std::size_t at = ft.fieldIndex;
            if (ft.fieldIndex == kAppendFieldIndex) {
                while (nextFree < def->m_arrFields.size() && def->m_arrFields[nextFree]) ++nextFree;
                at = nextFree++;
            }
            if (def->m_arrFields.size() <= at) def->m_arrFields.resize(at + 1);
            def->m_arrFields[at] = std::move(f);
        }
        CTransactionDef* current = def.get();
        set.m_arrTransactions.push_back(std::move(def));
        bool shared = false;
        for (auto& earlier : set.m_arrTransactions) {
            if (earlier.get() == current) break;
            if (earlier->m_strLayoutKey == current->m_strLayoutKey &&
                (shared = current->SharePageOf(earlier.get())))
                break;
        }
        if (!shared) current->CreatePage();
    }
    set.BuildColumnMaps();
}

}  // namespace station
