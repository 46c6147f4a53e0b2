#include "yvreports/query_model.h"

#include <fstream>
#include <sstream>
#include <strings.h>

namespace fwd {

void YKeyValueType::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteString(column_);
        ar.WriteInt(type_);
    } else {
        column_ = ar.ReadString();
        type_ = ar.ReadInt();
    }
}

void YConstraintField::SetField(std::string_view label, const YKeyValueType& type) {
    label_ = label;
    type_.SetColumn(type.GetColumn());
    type_.SetType(type.GetType());
}

void YConstraintField::Serialize(CArchive& ar) {
    type_.Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteString(label_);
        ar.WriteInt(is_);
        ar.WriteString(operator_label_);
        ar.WriteString(operator_);
        ar.WriteString(value_);
    } else {
        label_ = ar.ReadString();
        is_ = ar.ReadInt();
        operator_label_ = ar.ReadString();
        operator_ = ar.ReadString();
        value_ = ar.ReadString();
    }
}

namespace {

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string YConstraintField::BuildWhereText() const {
    std::string value;
    if (type_.GetType() == kStringValue) {
        if (operator_ == "in" || operator_ == "like") {
            std::string items;
            std::size_t start = 0;
            for (;;) {
                const auto at = value_.find(',', start);
                const std::string piece = value_.substr(start, at == std::string::npos ? std::string::npos : at - start);
                if (!piece.empty()) {
                    if (!items.empty()) items += ',';
                    items += Quoted(piece);
                }
                if (at == std::string::npos) break;
                start = at + 1;
            }
            value = "[" + items + "]";
        } else {
            value = Quoted(value_);
        }
    } else {
        value = value_;
    }
    const std::string condition = type_.GetColumn() + " " + operator_ + " " + value;
    return is_ == 1 ? "and " + condition : "and not (" + condition + ")";
}

YSortField::YSortField(std::string_view label, std::string_view field, std::string_view direction)
    : label_(label), field_(field),
      direction_(direction.size() == 10 &&
                         strncasecmp(std::string(direction).c_str(), "Descending", 10) == 0
                     ? 0
                     : 1) {}

void YSortField::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteString(label_);
        ar.WriteString(field_);
        ar.WriteWord(direction_);
    } else {
        label_ = ar.ReadString();
        field_ = ar.ReadString();
        direction_ = ar.ReadWord();
    }
}

namespace {

bool Slurp(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

}  // namespace

bool LoadFieldFile(const std::string& path, std::map<std::string, std::string>& map) {
    map.clear();
    std::string bytes;
    return Slurp(path, bytes) && ReadFieldMap(bytes, map);
}

bool LoadFieldFile(const std::string& path,
                   std::map<std::string, std::unique_ptr<YKeyValueType>>& map) {
    map.clear();
    std::string bytes;
    return Slurp(path, bytes) && ReadFieldMap(bytes, map);
}

bool ReadFieldMap(std::string_view bytes, std::map<std::string, std::string>& map) {
    map.clear();
    try {
        CArchive ar(bytes);
        map = ReadStringMap(ar);
        return true;
    } catch (const ArchiveError&) {
        map.clear();
        return false;
    }
}

bool ReadFieldMap(std::string_view bytes, std::map<std::string, std::unique_ptr<YKeyValueType>>& map) {
    map.clear();
    RegisterReportClasses();
    try {
        CArchive ar(bytes);
        for (std::uint32_t n = ar.ReadCount(); n > 0; --n) {
            std::string key = ar.ReadString();
            auto object = ar.ReadObject();
            auto* type = dynamic_cast<YKeyValueType*>(object.get());
            if (!type) throw ArchiveError("a field file entry is not a YKeyValueType");
            object.release();
            map[std::move(key)].reset(type);
        }
        return true;
    } catch (const ArchiveError&) {
        map.clear();
        return false;
    }
}

}  // namespace fwd
