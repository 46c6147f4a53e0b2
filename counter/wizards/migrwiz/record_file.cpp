#include "record_file.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "win32/durable_file.h"

namespace migrwiz {
namespace {

std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Extension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return Lower(path.substr(dot + 1));
}

std::string Replace(std::string s, char from, char to) {
    std::replace(s.begin(), s.end(), from, to);
    return s;
}

}  // namespace

CRecordFile::Record CRecordFile::ParseLine(const std::string& line) {
    Record fields;
    std::size_t at = 0;
    while (true) {
        const std::size_t open = line.find('"', at);
        if (open == std::string::npos) break;
        const std::size_t close = line.find('"', open + 1);
        if (close == std::string::npos) break;
        fields.push_back(line.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    if (fields.empty()) fields.push_back(line);
    return fields;
}

std::string CRecordFile::QuotedLine(const Record& record) {
    std::string line;
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (i) line += ',';
        line += '"' + record[i] + '"';
    }
    return line;
}

bool CRecordFile::Load(const std::string& path) {
    records_.clear();
    changed_ = false;
    path_ = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        records_.push_back(ParseLine(line));
        start = last ? text.size() : end + 1;
    }
    return true;
}

std::optional<std::string> CRecordFile::GetField(std::size_t record, std::size_t field) const {
    if (record < 1 || record > records_.size()) return std::nullopt;
    const Record& r = records_[record - 1];
    if (field < 1 || field > r.size()) return std::nullopt;
    return r[field - 1];
}

bool CRecordFile::SetField(std::size_t record, std::size_t field, const std::string& text) {
    if (record < 1 || record > records_.size()) return false;
    Record& r = records_[record - 1];
    if (field < 1 || field > r.size()) return false;
    if (r[field - 1] != text) {
        r[field - 1] = text;
        changed_ = true;
    }
    return true;
}

std::string CMigrationSetFile::Bytes() const {
    std::string out;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        out += i == 0 && !records_[0].empty() ? records_[0][0] : QuotedLine(records_[i]);
        out += "\r\n";
    }
    return out;
}

int CMigrationSetFile::Write(const std::string& path) const {
    return win32::replace_file_durably(path, Bytes(), 0600) ? 0 : -1;
}

CInstallmentFile::Kind CInstallmentFile::GetKind() const {
    const std::string ext = Extension(path_);
    if (ext == "iin") return Kind::kDos;
    if (ext != "ins") return Kind::kUnrecognised;
    const std::size_t fields = records_.empty() ? 0 : records_[0].size();
    if (fields == 14) return Kind::kOldWindows;
    if (fields == 15) return Kind::kCurrent;
    return Kind::kUnrecognised;
}

CRecordFile::Record CInstallmentFile::ConvertDos(const Record& old) {
    auto has = [&old](std::size_t f) { return f >= 1 && f <= old.size(); };
    auto at = [&old](std::size_t f) { return old[f - 1]; };
    Record r;
    auto put = [&r](std::size_t f, const std::string& v) {
        if (r.size() < f) r.resize(f);
        r[f - 1] = v;
    };
    for (std::size_t f : {2, 3, 4})
        if (has(f)) put(f - 1, at(f));
    const std::string five = has(5) ? at(5) : std::string();
    const bool dated = has(5) && five.size() >= 4;
    if (dated) put(4, five.substr(2, 2) + "/" + five.substr(0, 2));
    for (std::size_t f : {6, 7, 8})
        if (has(f)) put(f - 1, at(f));
    if (has(9)) put(8, at(9) == "999" ? "-1" : at(9));
    if (has(10)) put(9, Replace(at(10), '-', '/'));
    if (has(11)) put(10, at(11));
    if (has(12)) put(11, at(12).empty() ? "0" : at(12));
    if (has(13)) put(12, at(13).empty() ? "0/0/0" : Replace(at(13), '-', '/'));
    if (dated) {
        std::string name;
        const std::size_t first = five.find('^');
        const std::size_t second = first == std::string::npos ? first : five.find('^', first + 1);
        if (second != std::string::npos) {
            name = five.substr(first + 1, second - first - 1);
            if (name.size() >= 127) name.clear();
            while (!name.empty() && name.back() == ' ') name.pop_back();
        }
        put(13, name);
    }
    if (has(14)) put(14, at(14));
    if (dated) put(15, five.size() == 4 ? std::string() : "%" + five.substr(4));
    // Fields that stay empty keep their places up to the last one written.
    return r;
}

CRecordFile::Record CInstallmentFile::ConvertOldWindows(const Record& old) {
    Record r(old.begin(), old.begin() + static_cast<long>(std::min<std::size_t>(old.size(), 13)));
    if (old.size() >= 14) {
        r.push_back({});
        r.push_back(old[13]);
    }
    return r;
}

std::vector<CRecordFile::Record> CInstallmentFile::Convert() const {
    const Kind kind = GetKind();
    if (kind == Kind::kCurrent || kind == Kind::kUnrecognised) return records_;
    std::vector<Record> out;
    out.reserve(records_.size());
    for (const auto& r : records_)
        out.push_back(kind == Kind::kDos ? ConvertDos(r) : ConvertOldWindows(r));
    return out;
}

std::string CInstallmentFile::Bytes(const std::vector<Record>& records) {
    std::string out;
    for (const auto& r : records) out += QuotedLine(r) + "\r\n";
    return out;
}

}  // namespace migrwiz
