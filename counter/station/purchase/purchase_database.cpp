#include "purchase/purchase_database.h"

#include "jet/jet.h"
#include "shell/main_frame.h"
#include "shell/station_app.h"
#include "win32/file_names.h"

namespace station {

std::string GetRecordField(const std::string& text, int index) {
    if (index <= 0) return text.substr(0, std::min<std::size_t>(text.find('\n'), 32));
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string::npos) return {};
        start = lf + 1;
    }
    const std::size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string PurchaseDatabasePath() {
    std::string dir;
    if (CZOVgui32App* app = TheApp(); app && app->MainFrame())
        dir = app->MainFrame()->Settings().m_strProgramDir;
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    return win32::map_file_name(dir + kPurchaseDatabaseName);
}

namespace {

// "[Name]" -> "Name".
std::string Unbracketed(const std::string& name) {
    return name.size() > 2 && name.front() == '[' ? name.substr(1, name.size() - 2) : name;
}

std::string Cut(const std::string& value) { return value.substr(0, kPurchaseColumnWidth); }

void CutInPlace(std::string& value) {
    if (value.size() > kPurchaseColumnWidth) value.resize(kPurchaseColumnWidth);
}

}  // namespace

CPurchaseRecordset::CPurchaseRecordset(CPurchaseDatabase& db) : db_(db) {}
CPurchaseRecordset::~CPurchaseRecordset() = default;

const std::vector<std::pair<std::string, std::string*>>& CPurchaseRecordset::FieldList() {
    if (fields_.empty()) fields_ = Fields();
    return fields_;
}

std::string CPurchaseRecordset::Table() const { return Unbracketed(GetDefaultSQL()); }

bool CPurchaseRecordset::Open(std::string* error) {
    jet::Database* db = db_.Database();
    if (!db) {
        if (error) *error = "the database is not open";
        return false;
    }
    std::vector<std::string> columns;
    for (const auto& field : FieldList()) columns.push_back(Unbracketed(field.first));
    set_ = std::make_unique<jet::Dynaset>(*db, Table(), std::move(columns));
    set_->SetSort(m_strSort);
    if (!filterColumn_.empty()) set_->SetFilter(filterColumn_, filterValue_);
    if (set_->Open(error)) return true;
    set_.reset();
    return false;
}

bool CPurchaseRecordset::IsOpen() const { return set_ && set_->IsOpen(); }
void CPurchaseRecordset::Close() { set_.reset(); }

bool CPurchaseRecordset::Requery(std::string* error) {
    if (!set_) return false;
    set_->SetSort(m_strSort);
    if (filterColumn_.empty())
        set_->ClearFilter();
    else
        set_->SetFilter(filterColumn_, filterValue_);
    mode_ = Mode::None;
    return set_->Requery(error);
}

void CPurchaseRecordset::SetFilter(const std::string& column, const std::string& value) {
    filterColumn_ = column;
    filterValue_ = value;
}

void CPurchaseRecordset::ClearFilter() { filterColumn_.clear(), filterValue_.clear(); }
bool CPurchaseRecordset::IsEOF() const { return !set_ || set_->IsEOF(); }
bool CPurchaseRecordset::IsBOF() const { return !set_ || set_->IsBOF(); }
void CPurchaseRecordset::MoveFirst() {
    if (set_) set_->MoveFirst();
}
void CPurchaseRecordset::MoveNext() {
    if (set_) set_->MoveNext();
}
void CPurchaseRecordset::Move(long rows) {
    if (set_) set_->Move(rows);
}

bool CPurchaseRecordset::Load(std::string* error) {
    if (!set_) return false;
    std::size_t i = 0;
    for (const auto& field : FieldList()) {
        if (!set_->GetText(i++, *field.second, error)) return false;
        CutInPlace(*field.second);
    }
    return true;
}

void CPurchaseRecordset::AddNew() {
    for (const auto& field : FieldList()) field.second->clear();
    mode_ = Mode::Add;
}

void CPurchaseRecordset::Edit() { mode_ = Mode::Edit; }

bool CPurchaseRecordset::Update(std::string* error) {
    if (!set_ || mode_ == Mode::None) return false;
    std::vector<std::string> values;
    for (const auto& field : FieldList()) values.push_back(Cut(*field.second));
    const bool ok = mode_ == Mode::Add ? set_->AddNew(values, error) : set_->Edit(values, error);
    mode_ = Mode::None;
    return ok;
}

bool CPurchaseRecordset::Delete(std::string* error) { return set_ && set_->Delete(error); }

std::vector<std::pair<std::string, std::string*>> CIVRecordSet::Fields() {
    return {{"[ProductCode]", &m_ProductCode},     {"[Description]", &m_Description},
            {"[UnitOfMeasure]", &m_UnitOfMeasure}, {"[UOMCode]", &m_UOMCode},
            {"[UnitCost]", &m_UnitCost},           {"[ItemType]", &m_ItemType},
            {"[CommodityCode]", &m_CommodityCode}};
}

std::vector<std::pair<std::string, std::string*>> CUMRecordSet::Fields() {
    return {{"[NameofUnitMeasure]", &m_NameofUnitMeasure},
            {"[AlphaCode]", &m_AlphaCode},
            {"[NumericCode]", &m_NumericCode}};
}

std::vector<std::pair<std::string, std::string*>> CCMRecordSet::Fields() {
    return {{"[CommodityCode]", &m_CommodityCode},
            {"[NameofCommodityCode]", &m_NameofCommodityCode}};
}

CPurchaseDatabase::CPurchaseDatabase() = default;
CPurchaseDatabase::~CPurchaseDatabase() { Close(); }

void CPurchaseDatabase::Close() {
    m_pUMSet.reset();
    m_pIVSet.reset();
    m_pCMSet.reset();
    db_.reset();
    m_nIVPosition = m_nUMPosition = m_nCMPosition = 0;
    m_nIVCount = m_nUMCount = m_nCMCount = -1;
}

int CPurchaseDatabase::Open(const std::string& path) {
    Close();
    db_ = jet::Database::Open(path);
    if (!db_) return -1;
    m_pIVSet = std::make_unique<CIVRecordSet>(*this);
    m_pUMSet = std::make_unique<CUMRecordSet>(*this);
    m_pCMSet = std::make_unique<CCMRecordSet>(*this);
    m_pIVSet->m_strSort = "ProductCode";
    m_pUMSet->m_strSort = "NameofUnitMeasure";
    m_pCMSet->m_strSort = "CommodityCode";
    if (!m_pIVSet->Open() || !m_pUMSet->Open() || !m_pCMSet->Open()) {
        // The recordsets that did not open do nothing; the counts stay -1.
        m_pIVSet.reset(), m_pUMSet.reset(), m_pCMSet.reset();
        return -3;
    }
    m_pIVSet->MoveFirst(), m_pUMSet->MoveFirst(), m_pCMSet->MoveFirst();
    m_nIVPosition = m_nUMPosition = m_nCMPosition = 0;
    return 0;
}

CPurchaseRecordset* CPurchaseDatabase::Set(int table) const {
    return table == kInventoryRows ? static_cast<CPurchaseRecordset*>(m_pIVSet.get())
           : table == kUnitRows    ? static_cast<CPurchaseRecordset*>(m_pUMSet.get())
                                   : static_cast<CPurchaseRecordset*>(m_pCMSet.get());
}

int& CPurchaseDatabase::Position(int table) {
    return table == kInventoryRows ? m_nIVPosition
           : table == kUnitRows    ? m_nUMPosition
                                   : m_nCMPosition;
}

int& CPurchaseDatabase::Count(int table) {
    return table == kInventoryRows ? m_nIVCount : table == kUnitRows ? m_nUMCount : m_nCMCount;
}

void CPurchaseDatabase::Rewind(int table) {
    Set(table)->MoveFirst();
    Position(table) = 0;
}

int CPurchaseDatabase::GetRecordCount(int table) {
    CPurchaseRecordset* set = Set(table);
    if (!set) return Count(table);
    if (Count(table) == -1) {
        int count = 0;
        for (set->MoveFirst(); !set->IsEOF(); set->MoveNext()) ++count;
        Count(table) = count;
    }
    Rewind(table);
    return Count(table);
}

// Moves relative to the tracked position; a row outside the table leaves the recordset on its
// first row so that the next relative move starts from a known place.
bool CPurchaseDatabase::MoveTo(int n, int table) {
    CPurchaseRecordset* set = Set(table);
    set->Move(static_cast<long>(n) - Position(table) - 1);
    Position(table) = n - 1;
    if (set->IsEOF() || set->IsBOF()) {
        Rewind(table);
        return false;
    }
    return true;
}

void CPurchaseDatabase::RecordText(int table, std::string& text) {
    text.clear();
    for (const auto& field : Set(table)->FieldList()) {
        text += *field.second;
        text += '\n';
    }
}

bool CPurchaseDatabase::GetRecord(int n, std::string& text, int table) {
    text.clear();
    if (!Set(table) || !MoveTo(n, table)) return false;
    if (!Set(table)->Load()) {
        Rewind(table);
        return false;
    }
    RecordText(table, text);
    return true;
}

void CPurchaseDatabase::SetRecordFields(const std::string& text, int table) {
    CPurchaseRecordset* set = Set(table);
    if (!set) return;
    std::size_t start = 0;
    for (const auto& field : set->FieldList()) {
        if (start > text.size()) {
            field.second->clear();
            continue;
        }
        const std::size_t lf = text.find('\n', start);
        *field.second = text.substr(start, lf == std::string::npos ? lf : lf - start);
        start = lf == std::string::npos ? text.size() + 1 : lf + 1;
    }
}

bool CPurchaseDatabase::AddRecord(const std::string& text, int table) {
    CPurchaseRecordset* set = Set(table);
    if (!set) return false;
    set->AddNew();
    SetRecordFields(text, table);
    const bool ok = set->Update();
    set->Requery();
    Rewind(table);
    // An uncounted table is counted on the next request.
    if (ok && Count(table) >= 0) ++Count(table);
    return ok;
}

bool CPurchaseDatabase::EditRecord(int n, const std::string& text, int table) {
    CPurchaseRecordset* set = Set(table);
    if (!set || n < 1 || !MoveTo(n, table)) return false;
    set->Edit();
    SetRecordFields(text, table);
    if (set->Update()) return true;
    Rewind(table);
    return false;
}

bool CPurchaseDatabase::DeleteRecord(int n, int table) {
    CPurchaseRecordset* set = Set(table);
    if (!set || n < 1 || !MoveTo(n, table)) return false;
    const bool ok = set->Delete();
    set->Requery();
    Rewind(table);
    if (ok && Count(table) > 0) --Count(table);
    return ok;
}

bool CPurchaseDatabase::FindRecord(const std::string& key, std::string& text, int table, int by) {
    CPurchaseRecordset* set = Set(table);
    if (!set) return false;
    const char* column = table == kInventoryRows ? (by == 1 ? "ProductCode" : "Description")
                         : table == kUnitRows    ? "NameofUnitMeasure"
                                                 : "CommodityCode";
    set->SetFilter(column, key);
    bool found = set->Requery() && !set->IsEOF() && set->Load();
    if (found) RecordText(table, text);
    set->ClearFilter();
    set->Requery();
    Rewind(table);
    return found;
}

int ReadInventoryLists(CPurchaseDatabase& db, std::string& productCodes,
                       std::string& descriptions) {
    productCodes.clear(), descriptions.clear();
    const int count = db.GetRecordCount(kInventoryRows);
    std::string row;
    for (int n = 1; n <= count && db.GetRecord(n, row, kInventoryRows); ++n) {
        productCodes += GetRecordField(row, 0) + "\n";
        descriptions += GetRecordField(row, 1) + "\n";
    }
    return count;
}

int ReadUnitNames(CPurchaseDatabase& db, std::string& unitNames) {
    unitNames.clear();
    const int count = db.GetRecordCount(kUnitRows);
    std::string row;
    for (int n = 1; n <= count && db.GetRecord(n, row, kUnitRows); ++n)
        unitNames += GetRecordField(row, 0) + "\n";
    return count;
}

CPurchaseDatabase& UnopenedPurchaseDatabase() {
    static CPurchaseDatabase unopened;
    return unopened;
}

}  // namespace station
