#include "dialogs/customers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "shell/station_strings.h"
#include "win32/durable_file.h"
#include "win32/file_names.h"

namespace station {
namespace {

const char* const kSeparator = "\",\"";
const char* const kBothRequired = "Both Customer ID and Customer Name fields MUST have data!";
const char* const kAskDeleteAll =
    "Do you really want to delete all items in the customer database list?";
const char* const kAskSave = "Do you wish to save the Customer Database changes?";
constexpr std::size_t kLineBytes = 500, kMinLine = 21, kIdWindow = 32;
constexpr std::size_t kScrambledMin = 6, kScrambledMax = 19;
constexpr int kAccountField = 3;

bool Scrambled(const std::string& account) {
    return account.size() >= kScrambledMin && account.size() <= kScrambledMax;
}

}  // namespace

const std::array<const char*, kCustomerFields>& CustomerHeaders() {
    static const std::array<const char*, kCustomerFields> headers = {
        "Customer ID", "Customer Name", "Company Name", "Account Number", "Exp Date",
        "Vat Number",  "Address 1",     "Address 2",    "City",           "Country",
        "Postal Code", "Default Postal Code", "Telephone", "Fax Number"};
    return headers;
}

std::string ScrambleCustomerAccount(const std::string& account) {
    if (!Scrambled(account)) return account;
    if (!std::all_of(account.begin(), account.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    std::string text(account.rbegin(), account.rend());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(text[i] + static_cast<int>(n - i));
    return text;
}

std::string UnscrambleCustomerAccount(const std::string& stored) {
    if (!Scrambled(stored)) return {};
    std::string text = stored;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(text[i] - static_cast<int>(n - i));
    std::reverse(text.begin(), text.end());
    return text;
}

std::string GetCustomerField(const std::string& line, int n) {
    if (n == 0) {
        const std::string window = line.substr(0, kIdWindow);
        if (window.empty()) return {};
        const std::size_t end = window.find('"', 1);
        return window.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) {
        at = line.find(kSeparator, at);
        if (at == std::string::npos) return {};
        at += 3;
    }
    const std::size_t end = line.find_first_of("\",", at);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string CustomerLine(const CustomerRow& row, bool scrambled) {
    std::string line = "\"" + row[0];
    for (int i = 1; i < kCustomerFields; ++i) {
        const std::string& value = row[static_cast<std::size_t>(i)];
        line += kSeparator;
        line += scrambled && i == kAccountField ? ScrambleCustomerAccount(value) : value;
    }
    return line + "\"";
}

CustomerRow CustomerFields(const std::string& line, bool scrambled) {
    CustomerRow row;
    for (int i = 0; i < kCustomerFields; ++i) row[static_cast<std::size_t>(i)] = GetCustomerField(line, i);
    if (scrambled) row[kAccountField] = UnscrambleCustomerAccount(row[kAccountField]);
    return row;
}

void CustomerList::Load(const std::string& typedPath) {
    rows.clear();
    const std::string path = win32::map_file_name(typedPath);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        StationMessageBox(typedPath + ": " + std::strerror(errno),
                          win32::kMbOk | win32::kMbIconWarning);
        return;
    }
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    if (bytes.size() <= 20) return;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::string piece = bytes.substr(at, kLineBytes);
        if (piece.size() < kMinLine) break;
        const std::size_t end = piece.find_first_of("\r\n");
        const std::string line = piece.substr(0, end);
        rows.push_back(CustomerFields(line, true));
        if (end == std::string::npos) break;
        // A line may end in CR LF or in LF alone.
        at += end + (piece.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

bool CustomerList::Save(const std::string& typedPath) const {
    std::string bytes;
    for (const auto& row : rows) bytes += CustomerLine(row, true) + "\r\n";
    if (win32::replace_file_durably(win32::map_file_name(typedPath), bytes, 0600)) return true;
    StationMessageBox(typedPath + ": " + std::strerror(errno), win32::kMbOk | win32::kMbIconWarning);
    return false;
}

bool CustomerList::Add(const CustomerRow& entry) {
    if (entry[0].empty() || entry[1].empty()) {
        StationMessageBox(kBothRequired, win32::kMbOk | win32::kMbIconWarning);
        return false;
    }
    rows.push_back(CustomerFields(CustomerLine(entry, false), false));
    return true;
}

bool CustomerList::Copy(int row, CustomerRow& entry) const {
    if (row < 0 || row >= static_cast<int>(rows.size())) return false;
    entry = CustomerFields(CustomerLine(rows[static_cast<std::size_t>(row)], false), false);
    return true;
}

void CustomerList::Delete(int row) {
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    rows.erase(rows.begin() + row);
}

bool CustomerList::DeleteAll() {
    if (StationMessageBox(kAskDeleteAll, win32::kMbYesNo | win32::kMbIconQuestion) != win32::kIdYes)
        return false;
    rows.clear();
    return true;
}

bool CustomerList::Close(const std::string& path) const {
    const int answer = StationMessageBox(kAskSave, win32::kMbYesNoCancel | win32::kMbIconQuestion);
    if (answer == win32::kIdCancel) return false;
    // A save that failed keeps the dialog open, so that the rows are not lost.
    return answer != win32::kIdYes || Save(path);
}

}  // namespace station
