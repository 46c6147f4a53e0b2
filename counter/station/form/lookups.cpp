// The look-up files of the pages' drop-downs: customers ("customer.txt") and country codes
// ("CountryC.txt"), one record line of quoted fields each.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "form/form_view.h"
#include "shell/main_frame.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "win32/file_names.h"

namespace station {
namespace {

constexpr std::size_t kLineWindow = 500, kFirstFieldWindow = 32, kCustomerMinimum = 21,
                      kCountryMinimum = 5, kShortFile = 20;
constexpr const char* kSeparator = "\",\"";

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::FILE* OpenShared(const std::string& path, bool write) {
    const int fd = ::open(win32::map_file_name(path).c_str(),
                          (write ? O_RDWR : O_RDONLY) | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, write ? "r+b" : "rb");
    if (!file) ::close(fd);
    return file;
}

std::string ReadAll(std::FILE* file) {
    std::string bytes;
    if (!file || std::fseek(file, 0, SEEK_END) != 0) return bytes;
    const long size = std::ftell(file);
    if (size <= 0 || std::fseek(file, 0, SEEK_SET) != 0) return bytes;
    bytes.resize(static_cast<std::size_t>(size));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    return bytes;
}

// Walks the record lines: each is read from a window of 500 bytes and the next starts after
// its own end (CR LF or LF). The visitor returns false to stop.
template <typename Visit>
void ReadLines(const std::string& bytes, std::size_t minimum, Visit visit) {
    if (bytes.size() <= kShortFile) return;
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const std::size_t available = std::min(kLineWindow, bytes.size() - offset);
        if (available < minimum) break;
        const char* start = bytes.data() + offset;
        const char* const limit = start + available;
        const void* lf = std::memchr(start, '\n', available);
        const char* end = lf ? static_cast<const char*>(lf) : limit;
        if (const void* cr = std::memchr(start, '\r', static_cast<std::size_t>(end - start)))
            end = static_cast<const char*>(cr);
        const std::string_view line(start, static_cast<std::size_t>(end - start));
        std::size_t step = line.size();
        if (end < limit) step += (*end == '\r' && end + 1 < limit && end[1] == '\n') ? 2 : 1;
        offset += step;
        if (!visit(line)) return;
    }
}

std::string_view FieldView(std::string_view separator, std::string_view line, int n) {
    if (n == 0) {
        const std::string_view head = line.substr(0, kFirstFieldWindow);
        const std::size_t open = head.find('"');
        if (open == std::string_view::npos) return {};
        const std::size_t close = head.find('"', open + 1);
        return head.substr(
            open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
    }
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) {
        at = line.find(separator, at);
        if (at == std::string_view::npos) return {};
        at += separator.size();
    }
    std::size_t end = at;
    while (end < line.size() && line[end] != '"' && line[end] != ',') ++end;
    return line.substr(at, end - at);
}

}  // namespace

LookupFiles::~LookupFiles() {
    if (customer) std::fclose(customer);
    if (country) std::fclose(country);
}

std::string ExtractRecordField(const std::string& separator, const std::string& line, int n) {
    return std::string(FieldView(separator, line, n));
}

bool TransactionFormView::OpenCustomerFile() {
    CloseCustomerFile();
    std::string& path = m_lookups.customerPath;
    if (path.empty()) {
        const CDataFileSet* set = GetDataFileSet();
        path = set ? set->m_strDataDir + "customer.txt" : std::string("customer.txt");
    }
    m_lookups.customer = OpenShared(path, true);
    if (!m_lookups.customer) {
        StationMessageBox(SFormat(kCustomerFileFailed, {path}));
        return false;
    }
    return true;
}

void TransactionFormView::CloseCustomerFile() {
    if (m_lookups.customer) std::fclose(m_lookups.customer);
    m_lookups.customer = nullptr;
}

bool TransactionFormView::OpenCountryFile() {
    CloseCountryFile();
    std::string& path = m_lookups.countryPath;
    if (path.empty()) {
        const CZOVgui32App* app = TheApp();
        std::string dir = app ? app->m_strWorkDir : std::string();
        while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
        path = dir + "\\CountryC.txt";
    }
    m_lookups.country = OpenShared(path, false);
    return m_lookups.country != nullptr;
}

void TransactionFormView::CloseCountryFile() {
    if (m_lookups.country) std::fclose(m_lookups.country);
    m_lookups.country = nullptr;
}

std::string TransactionFormView::GetCustomerList() {
    m_lookups.count = 0;
    std::string list;
    const std::string bytes = ReadAll(m_lookups.customer);
    list.reserve(bytes.size() / 4);
    ReadLines(bytes, kCustomerMinimum, [&](std::string_view line) {
        list += '"';
        list += FieldView(kSeparator, line, 1);
        list += " *";
        list += FieldView(kSeparator, line, 0);
        list += "\",";
        ++m_lookups.count;
        return true;
    });
    if (!list.empty()) list.pop_back();
    return list;
}

std::string TransactionFormView::FindCustomer(const std::string& id) {
    if (!OpenCustomerFile()) return {};
    const std::string wanted = Trimmed(id);
    std::string found;
    ReadLines(ReadAll(m_lookups.customer), kCustomerMinimum, [&](std::string_view line) {
        if (Trimmed(std::string(FieldView(kSeparator, line, 0))) != wanted) return true;
        found = std::string(line);
        return false;
    });
    if (!found.empty()) m_lookups.lastCustomer = found;
    CloseCustomerFile();
    return found;
}

std::string TransactionFormView::GetCountryList() {
    m_lookups.count = 0;
    std::string list;
    ReadLines(ReadAll(m_lookups.country), kCountryMinimum, [&](std::string_view line) {
        list += '"';
        list += FieldView(kSeparator, line, 0);
        list += " *";
        list += FieldView(kSeparator, line, 1);
        list += "\",";
        ++m_lookups.count;
        return true;
    });
    if (!list.empty()) list.pop_back();
    return list;
}

}  // namespace station
