#include "review/import_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "common/records.h"
#include "common/screen_templates.h"
#include "jet/jet.h"
#include "review/record_match.h"
#include "shell/main_frame.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"
#include "win32/clock.h"
#include "win32/durable_file.h"
#include "win32/file_names.h"

namespace station {
namespace {

constexpr unsigned kTypeLabel = 13019, kHostLabel = 13008, kLineWord = 13017, kErrorWord = 11982;
constexpr unsigned kNoTypeColumn = 13014, kUnknownType = 13015, kNothing = 11389,
                   kImportErrors = 15023, kExported = 15024, kImported = 15025,
                   kImportStopped = 15026, kCannotCreate = 13452;
constexpr unsigned kTraining = 11208, kOffLine = 11210, kOnLine = 11211, kModeCaption = 15022;
constexpr unsigned kExportTitle = 13012, kImportTitle = 13013, kKindNames = 13003;
constexpr unsigned kBaseName = 15000, kTrainingBaseName = 15001;
constexpr int kAnswerBlanks = 64;
constexpr std::int64_t kNoDataDelayMs = 500;
constexpr long kEmptyFileBytes = 50;

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
bool EqualNoCase(const std::string& a, const std::string& b) {
    return LowerText(a) == LowerText(b);
}

// One double quote off each end, then blanks.
std::string Unquoted(std::string piece) {
    if (!piece.empty() && piece.front() == '"') piece.erase(0, 1);
    if (!piece.empty() && piece.back() == '"') piece.pop_back();
    return Trimmed(piece);
}

std::vector<std::string> SplitAtCommas(const std::string& line) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto comma = line.find(',', start);
        if (comma == std::string::npos) break;
        pieces.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    if (start < line.size()) pieces.push_back(line.substr(start));
    return pieces;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Values of a record line: each quoted (a quote inside becomes '~', so that no value adds
// fields), joined by commas, ended by a line feed.
std::string QuotedLine(const std::vector<std::string>& values) {
    std::string line;
    for (const std::string& v : values) {
        line += line.empty() ? "\"" : ",\"";
        for (char c : v) line += c == '"' || c == '\r' || c == '\n' ? '~' : c;
        line += '"';
    }
    return line + "\n";
}

const CMainFrame* Frame() {
    const CZOVgui32App* app = TheApp();
    return app ? app->MainFrame() : nullptr;
}

}  // namespace

CImportExportDlg::CImportExportDlg(bool exportMode, CZOVgui32View* view)
    : m_bExport(exportMode), m_pView(view) {
    m_pTypeItem = std::make_unique<CFieldDef>();
    m_pTypeItem->m_strCode = "^^^", m_pTypeItem->m_strLabel = S(kTypeLabel);
    m_pTypeItem->m_nValueKind = 1, m_pTypeItem->m_nMaxLength = 10;
    m_pHostItem = std::make_unique<CFieldDef>();
    m_pHostItem->m_strCode = "$$$", m_pHostItem->m_strLabel = S(kHostLabel);
    m_pHostItem->m_nValueKind = 1, m_pHostItem->m_nMaxLength = 255;
}

CImportExportDlg::~CImportExportDlg() = default;

bool CImportExportDlg::AskEngine(const std::string& request) {
    m_strLastAnswer.clear();
    CZOVgui32App* app = TheApp();
    if (!app) return false;
    EngineRequest r(request, kAnswerBlanks, nullptr);
    if (app->SendEngineRequest(r.block(), false) != 0) return false;
    const std::string answer = Trimmed(r.Answer());
    if (answer.empty() || answer[0] != 'Y') return false;
    m_strLastAnswer = answer.substr(1);
    return true;
}

void CImportExportDlg::SetupPaths() {
    const CDataFileSet* set = m_pView ? m_pView->GetDataFileSet() : nullptr;
    m_strDataDir = set ? set->m_strDataDir : std::string();
    m_strBatchLetters = set ? set->m_strBatchLetters : std::string();
    const CMainFrame* frame = Frame();
    const bool training = frame && frame->Settings().m_bTrainingMode;
    std::string mode;
    m_bOffLine = frame && frame->Settings().m_bOffLineMode;
    if (m_bOffLine) {
        mode = S(kOffLine);
        if (training) {
            mode += ", " + S(kTraining);
            m_strSourceBase = m_strDataDir + S(kTrainingBaseName) + ".otb";
        } else {
            AskEngine(RequestText({"UI", "14"}));
            m_strSourceBase = m_strLastAnswer;
        }
    } else {
        mode = S(training ? kTraining : kOnLine);
        m_strSourceBase = m_strDataDir + S(training ? kTrainingBaseName : kBaseName);
    }
    if (!m_bExport) {
        AskEngine(RequestText({"UI", "13"}));
        m_strTarget = (training ? m_strDataDir : std::string()) + m_strLastAnswer;
    }
    m_strModeCaption = S(kModeCaption) + ": " + mode;
}

void CImportExportDlg::OnInitDialog() {
    m_strTitle = S(m_bExport ? kExportTitle : kImportTitle);
    m_bDatabase = m_bExport;
    SetupPaths();
    if (!m_bExport) {
        FillFieldLists(0);
        return;
    }
    int chosen = -1;
    for (int kind : {2, 1, 0}) {
        if (!m_pView || !m_pView->GetPageSet(kind)) continue;
        chosen = kind;
        m_bHasData[kind] = HasExportData(kind);
    }
    if (chosen < 0) return;
    m_nPaymentKind = chosen;
    FillFieldLists(chosen);
    m_nTimerKind = chosen;
    m_nTimerStart = win32::clock::elapsed_ms();
}

void CImportExportDlg::OnTimerCheck() {
    if (m_nTimerKind < 0 || win32::clock::elapsed_ms() - m_nTimerStart < kNoDataDelayMs) return;
    const int kind = m_nTimerKind;
    m_nTimerKind = -1;
    WarnIfNoExportData(kind);
}

void CImportExportDlg::OnPaymentKind(int kind) {
    m_nPaymentKind = kind;
    FillFieldLists(kind);
    WarnIfNoExportData(kind);
}

std::string CImportExportDlg::EntryText(const Item& item) const {
    return item.field->m_strLabel + (item.note.empty() ? "" : " <" + item.note + ">");
}

void CImportExportDlg::FillFieldLists(int paymentKind) {
    m_arrAvailable.clear(), m_arrSelected.clear(), m_arrItems.clear();
    m_pPageSet = m_pView ? m_pView->GetPageSet(paymentKind) : nullptr;
    if (!m_pPageSet) return;
    for (const auto& t : m_pPageSet->m_arrTransactions) {
        if (!t->m_bDisplay) continue;
        for (const auto& f : t->m_arrFields) {
            if (!f || !f->m_bDisplay || f->m_strLabel.empty()) continue;
            const std::string head = f->m_strCode.substr(0, 2);
            if (Trimmed(head).empty() || head == "00" || (!m_bExport && f->m_strCode == "APV"))
                continue;
            const Item* same = nullptr;
            for (const Item& item : m_arrItems)
                if (item.field->m_strLabel == f->m_strLabel) {
                    same = &item;
                    break;
                }
            if (same && same->field->m_strCode == f->m_strCode) continue;
            m_arrItems.push_back({f.get(), same ? t->m_strName : std::string()});
        }
    }
    if (!m_arrItems.empty()) {
        m_arrItems.insert(m_arrItems.begin(), Item{m_pTypeItem.get(), {}});
        if (m_bExport && paymentKind == 0) m_arrItems.push_back({m_pHostItem.get(), {}});
    }
    for (const Item& item : m_arrItems) m_arrAvailable.push_back(EntryText(item));
}

void CImportExportDlg::AddField(int available) {
    if (available >= 0 && static_cast<std::size_t>(available) < m_arrAvailable.size())
        m_arrSelected.push_back(m_arrAvailable[available]);
}
void CImportExportDlg::AddAllFields() { m_arrSelected = m_arrAvailable; }
void CImportExportDlg::RemoveField(int selected) {
    if (selected >= 0 && static_cast<std::size_t>(selected) < m_arrSelected.size())
        m_arrSelected.erase(m_arrSelected.begin() + selected);
}
void CImportExportDlg::RemoveAllFields() { m_arrSelected.clear(); }
void CImportExportDlg::MoveField(int selected, int by) {
    const int to = selected + by;
    const int n = static_cast<int>(m_arrSelected.size());
    if (selected < 0 || selected >= n || to < 0 || to >= n) return;
    std::swap(m_arrSelected[selected], m_arrSelected[to]);
}

std::vector<const CImportExportDlg::Item*> CImportExportDlg::SelectedItems() const {
    std::vector<const Item*> items;
    for (const std::string& text : m_arrSelected)
        for (std::size_t i = 0; i < m_arrAvailable.size(); ++i)
            if (m_arrAvailable[i] == text) {
                items.push_back(&m_arrItems[i]);
                break;
            }
    return items;
}

bool CImportExportDlg::SaveLayout(const std::string& path) const {
    std::string text;
    for (const std::string& entry : m_arrSelected) text += entry + "\n";
    const int fd =
        ::open(win32::map_file_name(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = win32::write_all(fd, text);
    return ::close(fd) == 0 && ok;
}

bool CImportExportDlg::LoadLayout(const std::string& path) {
    RecordFile file;
    if (!file.Open(win32::map_file_name(path))) return false;
    m_arrSelected.clear();
    std::string line;
    while (file.ReadLine(line)) {
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        if (line.empty()) continue;
        for (const std::string& entry : m_arrAvailable)
            if (entry == line) {
                m_arrSelected.push_back(entry);
                break;
            }
    }
    return true;
}

void CImportExportDlg::LogImportError(const std::string& line, unsigned messageId,
                                      const std::string& text, int errorFd) {
    m_bError = true;
    if (!m_strReport.empty()) m_strReport += "\r\n\r\n";
    m_strReport += Upper(S(kLineWord)) + ": " + line + " \r\n" + Upper(S(kErrorWord)) + ": " +
                   S(messageId) + " (\"" + text + "\")";
    if (errorFd >= 0) win32::write_all(errorFd, line + "\n");
}

bool CImportExportDlg::ConvertImportLine(const std::string& line,
                                         const std::vector<std::string>& pieces,
                                         std::string& record, bool& stop) {
    (void)line;
    stop = false;
    const std::vector<const Item*> layout = SelectedItems();
    std::size_t typeAt = layout.size();
    for (std::size_t i = 0; i < layout.size(); ++i)
        if (layout[i]->field == m_pTypeItem.get()) {
            typeAt = i;
            break;
        }
    if (typeAt == layout.size()) {
        stop = true;
        return false;
    }
    const std::string type = typeAt < pieces.size() ? Unquoted(pieces[typeAt]) : std::string();
    const CTransactionDef* def = nullptr;
    if (!type.empty() && m_pPageSet)
        for (const auto& t : m_pPageSet->m_arrTransactions)
            if (t->m_bDisplay &&
                (EqualNoCase(t->m_strName, type) || EqualNoCase(t->m_strCode, type))) {
                def = t.get();
                break;
            }
    if (!def) return false;
    std::vector<std::string> values{def->m_strCode};
    for (const auto& f : def->m_arrFields) {
        std::string value;
        for (std::size_t i = 0; f && i < layout.size(); ++i) {
            const CFieldDef* lf = layout[i]->field;
            if (lf->m_strCode != f->m_strCode || lf->m_nFieldIndex != f->m_nFieldIndex) continue;
            value = i < pieces.size() ? Unquoted(pieces[i]) : std::string();
            break;
        }
        if (f && f->m_strCode == "EXP" && !value.empty()) {
            value = value.size() == 5 ? value.substr(3, 2) + value.substr(0, 2)
                                      : value.substr(std::min<std::size_t>(2, value.size()), 2) +
                                            value.substr(0, 2);
        }
        values.push_back(value);
    }
    while (values.size() < 22) values.push_back({});
    record = QuotedLine(values);
    return true;
}

int CImportExportDlg::ImportTransactions(const std::string& source) {
    // The off-line group input file holds card numbers: owner-only when it is created.
    const int out = ::open(win32::map_file_name(m_strTarget).c_str(),
                           O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    RecordFile in;
    const std::string mappedSource = win32::map_file_name(source);
    if (out < 0 || !in.Open(mappedSource)) {
        if (out >= 0) ::close(out);
        return 0;
    }
    // The rejected lines are collected beside the source and renamed over its "Errors.txt".
    const std::string folder = FolderOf(mappedSource);
    const std::string temporary = folder + "tempimp.txt", errors = folder + "Errors.txt";
    const int errorFd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int count = 0;
    std::string line, record;
    while (in.ReadLine(line)) {
        if (line.empty()) continue;
        const std::vector<std::string> pieces = SplitAtCommas(line);
        bool stop = false;
        if (ConvertImportLine(line, pieces, record, stop)) {
            if (!win32::write_all(out, record)) break;
            ++count;
            continue;
        }
        if (stop) {
            LogImportError(line, kNoTypeColumn, "", errorFd);
            count = -1;
            break;
        }
        const auto layout = SelectedItems();
        std::string type;
        for (std::size_t i = 0; i < layout.size(); ++i)
            if (layout[i]->field == m_pTypeItem.get() && i < pieces.size())
                type = Unquoted(pieces[i]);
        LogImportError(line, kUnknownType, type, errorFd);
    }
    if (errorFd >= 0) {
        ::close(errorFd);
        std::rename(temporary.c_str(), errors.c_str());
    }
    ::close(out);
    return count;
}

void CImportExportDlg::BuildExportFileList(int kind) {
    m_arrExportFiles.clear();
    if (m_bOffLine) {
        m_arrExportFiles.push_back(m_strSourceBase);
    } else if (kind == 0) {
        for (char letter : m_strBatchLetters)
            m_arrExportFiles.push_back(LowerText(m_strSourceBase + letter + ".000"));
    } else {
        m_arrExportFiles.push_back(m_strSourceBase + (kind == 1 ? "d.000" : "g.000"));
    }
}

bool CImportExportDlg::HasExportData(int kind) {
    BuildExportFileList(kind);
    for (const std::string& name : m_arrExportFiles) {
        struct stat st {};
        if (::stat(win32::map_file_name(name).c_str(), &st) == 0 && st.st_size > kEmptyFileBytes)
            return true;
    }
    return false;
}

void CImportExportDlg::WarnIfNoExportData(int kind) {
    if (!m_bExport || kind < 0 || kind > 2 || m_bHasData[kind]) return;
    StationMessageBox(S(kKindNames + static_cast<unsigned>(kind)) + ": " + S(kNothing),
                      win32::kMbOk | win32::kMbIconWarning);
}

int CImportExportDlg::ExportTransactions(const std::string& target) {
    const std::vector<const Item*> layout = SelectedItems();
    const std::string file = win32::map_file_name(target);
    std::unique_ptr<jet::Database> db;
    std::unique_ptr<jet::TableWriter> table;
    int out = -1;
    if (m_bDatabase) {
        db = jet::Database::Create(file);
        if (db) {
            ::chmod(file.c_str(), 0600);  // the rows hold card numbers
            std::vector<jet::TableWriter::Column> columns;
            for (const Item* item : layout) {
                std::string name = EntryText(*item);
                for (char& c : name) {
                    if (c == '!' || c == '.') c = ' ';
                    if (c == '[') c = '(';
                    if (c == ']') c = ')';
                    if (c == '`') c = '\'';
                }
                const CFieldDef& f = *item->field;
                const auto type =
                    f.m_nValueKind == 5 ? jet::TableWriter::ColumnType::kReal
                    : f.m_nValueKind == 0 && f.m_nMaxLength <= 10 && f.m_strCode != "EXP"
                        ? jet::TableWriter::ColumnType::kInteger
                        : jet::TableWriter::ColumnType::kText;
                columns.push_back({name, type});
            }
            table = std::make_unique<jet::TableWriter>(*db);
            if (!table->Create("VANDRELL", columns)) table.reset();
        }
        if (!table) {
            ShowMessage(kCannotCreate);
            return 0;
        }
    } else {
        out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0) {
            ShowMessage(kCannotCreate);
            return 0;
        }
    }
    const std::string separator =
        m_strSeparator == "t" || m_strSeparator == "T" ? std::string("\t") : m_strSeparator;
    auto textRow = [&](const std::vector<std::string>& values) {
        std::string row;
        for (std::size_t i = 0; i < values.size(); ++i)
            row += (i ? separator : "") + m_strSurround + values[i] + m_strSurround;
        return row + "\n";
    };
    bool ok = true;
    if (out >= 0 && m_bColumnTitles) {
        std::vector<std::string> titles;
        for (const Item* item : layout) titles.push_back(item->field->m_strLabel);
        ok = win32::write_all(out, textRow(titles));
    }
    int count = 0;
    std::vector<std::string> values;
    for (const std::string& name : m_arrExportFiles) {
        RecordFile in;
        if (!ok || !in.Open(win32::map_file_name(name))) continue;
        std::string line;
        while (ok && in.ReadLine(line)) {
            const std::string code = Unquoted(line.substr(0, line.find(',')));
            if (code.empty() || !m_pPageSet) continue;
            const CTransactionDef* def = nullptr;
            for (const auto& t : m_pPageSet->m_arrTransactions)
                if (t->m_bDisplay && (t->m_strName == code || t->m_strCode == code)) {
                    def = t.get();
                    break;
                }
            if (!def) continue;
            ++count;
            const std::vector<std::string> pieces = SplitAtCommas(line);
            values.clear();
            for (const Item* item : layout) {
                const CFieldDef* lf = item->field;
                std::string value;
                if (lf == m_pTypeItem.get()) {
                    value = def->m_strName;
                } else if (lf == m_pHostItem.get()) {
                    std::size_t piece = pieces.size();
                    for (const auto& f : def->m_arrFields)
                        if (f && f->m_strCode == "ACT") {
                            piece = f->m_nFieldIndex + 1u;
                            break;
                        }
                    std::string status;
                    if (piece < pieces.size() && in.ReadLine(status)) {
                        const std::vector<std::string> statusPieces = SplitAtCommas(status);
                        if (statusPieces.size() >= 3 &&
                            AskEngine(RequestText({"UI", "23", StripQuotes(pieces[piece], false),
                                                   StripQuotes(statusPieces[2], false)})))
                            value = m_strLastAnswer.size() > 1 ? m_strLastAnswer.substr(1) : "";
                    }
                } else {
                    const CFieldDef* f = nullptr;
                    for (const auto& d : def->m_arrFields)
                        if (d && d->m_strCode == lf->m_strCode &&
                            d->m_nFieldIndex == lf->m_nFieldIndex) {
                            f = d.get();
                            break;
                        }
                    const std::size_t piece = f ? f->m_nFieldIndex + 1u : pieces.size();
                    if (piece < pieces.size()) {
                        value = Unquoted(pieces[piece]);
                        if (f->m_strCode == "EXP" && value.size() > 3)
                            value = value.substr(2, 2) + "/" + value.substr(0, 2);
                        if (f->m_nMaxLength > 0 &&
                            static_cast<std::size_t>(f->m_nMaxLength) < value.size())
                            value.resize(static_cast<std::size_t>(f->m_nMaxLength));
                    }
                }
                if (value.empty() &&
                    (lf->m_nValueKind == 0 || lf->m_nValueKind == 2 || lf->m_nValueKind == 5))
                    value = "0";
                values.push_back(value);
            }
            if (values.empty()) continue;
            if (table)
                table->AddRow(values);  // a row the database refuses is dropped
            else
                ok = win32::write_all(out, textRow(values));
        }
    }
    if (table) table->Commit();
    if (out >= 0) ::close(out);
    return count;
}

bool CImportExportDlg::OnOK(const std::string& chosenFile) {
    m_strReport.clear();
    m_bError = false;
    int result = 0;
    if (m_bExport) {
        ::unlink(win32::map_file_name(chosenFile).c_str());
        BuildExportFileList(m_nPaymentKind);
        result = ExportTransactions(chosenFile);
    } else {
        result = ImportTransactions(chosenFile);
    }
    if (result == -1)
        ShowMessage(kImportStopped);
    else if (result == 0 && !m_bError)
        ShowMessage(kNothing);
    else if (!m_bExport && m_bError)
        ShowMessage(kImportErrors, win32::kMbOk | win32::kMbIconWarning, {chosenFile, result});
    if (result > 0 && !m_bError) {
        ShowMessage(m_bExport ? kExported : kImported, win32::kMbOk | win32::kMbIconWarning,
                    {result});
        return true;
    }
    return false;
}

}  // namespace station
