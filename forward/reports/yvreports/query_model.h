#pragma once
// What narrows and orders a report: constraint fields and their formula texts, sort fields, and
// the field definition files that list what may be chosen.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "yvreports/archive.h"

namespace fwd {

enum ValueType : std::int32_t { kStringValue = 0, kNumberValue = 1, kDateValue = 2 };

class YKeyValueType : public CObject {
  public:
    static constexpr const char* kClassName = "YKeyValueType";
    const char* ClassName() const override { return kClassName; }
    void Serialize(CArchive& ar) override;

    void SetColumn(std::string_view c) { column_ = c; }
    const std::string& GetColumn() const { return column_; }
    void SetType(std::int32_t t) { type_ = t; }
    std::int32_t GetType() const { return type_; }

  private:
    std::string column_;
    std::int32_t type_ = kStringValue;
};

class YConstraintField : public CObject {
  public:
    static constexpr const char* kClassName = "YConstraintField";
    const char* ClassName() const override { return kClassName; }
    void Serialize(CArchive& ar) override;

    void SetField(std::string_view label, const YKeyValueType& type);
    // 1 exactly for "is".
    void SetIs(std::string_view text) { is_ = text == "is" ? 1 : 0; }
    std::string GetIsText() const { return is_ == 1 ? "is" : "is not"; }
    std::int32_t GetIs() const { return is_; }
    void SetOperatorLabel(std::string_view t) { operator_label_ = t; }
    const std::string& GetOperatorLabel() const { return operator_label_; }
    void SetOperator(std::string_view t) { operator_ = t; }
    const std::string& GetOperator() const { return operator_; }
    void SetValue(std::string_view t) { value_ = t; }
    const std::string& GetValue() const { return value_; }
    const std::string& GetLabel() const { return label_; }
    const YKeyValueType& GetKeyValueType() const { return type_; }

    // The condition as a selection-formula text beginning with "and". A double quote inside a
    // quoted value is doubled, so a value can never end its text early.
    std::string BuildWhereText() const;

  private:
    YKeyValueType type_;
    std::string label_;
    std::int32_t is_ = 1;
    std::string operator_label_, operator_, value_;
};

class YSortField : public CObject {
  public:
    static constexpr const char* kClassName = "YSortField";
    const char* ClassName() const override { return kClassName; }
    void Serialize(CArchive& ar) override;

    YSortField() = default;
    // "Descending" in any case gives 0, any other text 1.
    YSortField(std::string_view label, std::string_view field, std::string_view direction);
    const std::string& GetLabel() const { return label_; }
    const std::string& GetField() const { return field_; }
    std::uint16_t GetDirection() const { return direction_; }

  private:
    std::string label_, field_;
    std::uint16_t direction_ = 1;
};

// The report classes and the classes above, known to the archive.
void RegisterReportClasses();

// A field file into the map; false (and an empty map) when the file cannot be opened or is
// malformed.
bool LoadFieldFile(const std::string& path, std::map<std::string, std::string>& map);
bool ReadFieldMap(std::string_view bytes, std::map<std::string, std::string>& map);
bool ReadFieldMap(std::string_view bytes, std::map<std::string, std::unique_ptr<YKeyValueType>>& map);
bool LoadFieldFile(const std::string& path,
                   std::map<std::string, std::unique_ptr<YKeyValueType>>& map);

}  // namespace fwd
