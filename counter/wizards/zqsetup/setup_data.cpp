#include "setup_data.h"

#include <cstdlib>

#include "shared/scramble.h"

namespace zqsetup {
namespace {

// Record 1 goes through the scrambler from this key, as the engine's reader takes it back.
constexpr std::int32_t kRecordOneKey = 0;

bool Counts(const FieldDefinition& f, bool countAll) {
    return countAll || !(f.flags & kFlagHidden);
}

// A value as it can stand between quotes on one line: a double quote becomes two apostrophes
// (the engine reads them back as a quote in the modem's init string), line ends are dropped.
void AppendValue(std::string& line, const std::string& value) {
    for (char c : value) {
        if (c == '"')
            line += "''";
        else if (c != '\r' && c != '\n')
            line += c;
    }
}

std::string JoinQuoted(const RecordDefinition& r) {
    std::string line;
    for (std::size_t i = 0; i < r.fields.size(); ++i) {
        if (i) line += ',';
        line += '"';
        AppendValue(line, r.fields[i].value);
        line += '"';
    }
    return line;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        start = last ? text.size() : end + 1;
    }
    return lines;
}

std::vector<std::string> SplitQuotedLine(std::string_view line) {
    std::vector<std::string> values;
    std::size_t at = 0;
    while (true) {
        const std::size_t open = line.find('"', at);
        if (open == std::string_view::npos) break;
        const std::size_t close = line.find('"', open + 1);
        if (close == std::string_view::npos) {
            values.emplace_back(line.substr(open + 1));
            break;
        }
        values.emplace_back(line.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    return values;
}

FieldDefinition* SetupData::Field(int record, int n) {
    if (record < 0 || record >= kRecordCount || n < 0) return nullptr;
    auto& fields = records[static_cast<std::size_t>(record)].fields;
    return static_cast<std::size_t>(n) < fields.size() ? &fields[static_cast<std::size_t>(n)]
                                                       : nullptr;
}

const FieldDefinition* SetupData::Field(int record, int n) const {
    return const_cast<SetupData*>(this)->Field(record, n);
}

FieldDefinition* SetupData::VisibleField(int record, int n) {
    if (record < 0 || record >= kRecordCount || n < 0) return nullptr;
    int k = 0;
    for (auto& f : records[static_cast<std::size_t>(record)].fields) {
        if (!Counts(f, false)) continue;
        if (k++ == n) return &f;
    }
    return nullptr;
}

int SetupData::SetFieldText(int record, int n, const std::string& text, bool countAll) {
    FieldDefinition* f = countAll ? Field(record, n) : VisibleField(record, n);
    if (!f || f->value == text) return 0;
    f->value = text;
    modified = true;
    return 1;
}

int SetupData::SetFieldNumber(int record, int n, int number, bool countAll) {
    if (record == 2 && n == 12) return SetFieldFlag(record, n, number != 0, countAll);
    return SetFieldText(record, n, std::to_string(number), countAll);
}

int SetupData::SetFieldFlag(int record, int n, bool on, bool countAll) {
    return SetFieldText(record, n, on ? "Y" : "N", countAll);
}

std::optional<std::string> SetupData::GetFieldText(int record, int n) const {
    const FieldDefinition* f = Field(record, n);
    if (!f) return std::nullopt;
    return f->value;
}

std::optional<int> SetupData::GetFieldNumber(int record, int n) const {
    auto v = GetFieldText(record, n);
    if (!v) return std::nullopt;
    if (*v == "Y") return 1;
    if (*v == "N") return 0;
    return static_cast<int>(std::strtol(v->c_str(), nullptr, 10));
}

std::optional<bool> SetupData::GetFieldFlag(int record, int n) const {
    auto v = GetFieldText(record, n);
    if (!v) return std::nullopt;
    return !v->empty() && (*v)[0] == 'Y';
}

void SetupData::ReadSetFile(std::string_view text) {
    modified = false;
    const auto lines = SplitLines(text);
    for (int r = 1; r <= kSetFileRecords; ++r) {
        auto& record = records[static_cast<std::size_t>(r)];
        const std::size_t li = static_cast<std::size_t>(r - 1);
        std::string line = li < lines.size() ? lines[li] : std::string();
        // Record 1 is stored scrambled; a plain quoted line (as an installation's sample file
        // has it) passes the unscrambler unchanged, as it does in the engine.
        if (r == 1) zov::StrUnscrambleHex(line, kRecordOneKey, line);
        const auto values = SplitQuotedLine(line);
        for (std::size_t i = 0; i < record.fields.size(); ++i)
            record.fields[i].value = i < values.size() ? values[i] : std::string();
    }
    for (int r = 1; r <= kSetFileRecords; ++r) {
        for (auto& f : records[static_cast<std::size_t>(r)].fields) {
            if (f.value.size() < static_cast<std::size_t>(f.MinimumSize()))
                f.value = f.defaultValue;
        }
    }
}

std::string SetupData::WriteSetFile(const std::string* reportPrinter) {
    if (reportPrinter) SetFieldText(10, 4, *reportPrinter, true);
    modified = false;
    std::string out;
    for (int r = 1; r <= kSetFileRecords; ++r) {
        std::string line = JoinQuoted(records[static_cast<std::size_t>(r)]);
        if (r == 1) {
            std::int32_t key = kRecordOneKey;
            zov::StrScrambleHex(line, key, line, zov::ScrambleDigits::kLower);
        }
        out += line;
        out += "\r\n";
    }
    return out;
}

void SetupData::FreeRecords(int first) {
    if (!definitionsLoaded) return;
    if (first < 0) first = 0;
    for (int r = first; r < kRecordCount; ++r) records[static_cast<std::size_t>(r)] = {};
    if (first == 0) {
        definitions.clear();
        processors.clear();
        definitionsLoaded = false;
    }
}

}  // namespace zqsetup
