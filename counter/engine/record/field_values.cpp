#include "record/field_values.h"

#include <string_view>
#include <vector>

#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kLastFormatSetting = 35;
constexpr std::int32_t kCommonRow = 12;

// Out-of-range element indices are the caller's fault; they read as "" (or 0) and store nothing
// rather than reach outside a table.
template <typename Array>
auto* Element(Array& a, std::int32_t i) {
    return i >= 0 && static_cast<std::size_t>(i) < a.size() ? &a[static_cast<std::size_t>(i)]
                                                            : nullptr;
}

Str ReadOrStore(Str* element, bool store) {
    if (!element) return {};
    if (store) {
        *element = G().WorkString;
        WalkTablesChanged();
        return {};
    }
    return *element;
}

Str StrStore3x2(std::array<std::array<std::array<Str, 12>, 2>, 3>& tables, std::int32_t index,
                std::int32_t group, std::int32_t column) {
    auto* g = Element(tables, group);
    auto* table = g ? Element(*g, column) : nullptr;
    if (!table) return {};
    return index >= 0 ? ReadOrStore(Element(*table, index), false)
                      : ReadOrStore(Element(*table, -index - 1), true);
}

// The entry form's normaliser: the first "~" and the "~" five places on, with the four
// characters between them, are taken out.
void FieldNormalise(Str& text) {
    const std::size_t p = text.find('~');
    if (p != Str::npos && p + 5 < text.size() && text[p + 5] == '~') text.erase(p, 6);
}

Str* List(std::int32_t pair, std::int32_t which, std::int32_t row) {
    auto* p = Element(G().StrStore2x2x13Lists, pair);
    return p ? Element((*p)[static_cast<std::size_t>(which)], row) : nullptr;
}

const Str kNoList;

const Str& KeyList(std::int32_t pair, std::int32_t row) {
    const Str* list = List(pair, 0, row);
    return list ? *list : kNoList;
}

// Every lookup searches FieldCodeList once for each code it names, and the list changes only when
// a form is set up: the first place of every three-character text in the list is kept, and taken
// again whenever the list differs from the one the places came from.
class CodePlaces {
  public:
    std::size_t Find(const char* code) const {
        const std::uint32_t key = Key(code);
        for (std::size_t i = Slot(key);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].key == key) return slots_[i].place;
            if (slots_[i].key == 0) return Str::npos;
        }
    }

    void Take(const Str& list) {
        list_ = list;
        std::size_t size = 16;
        while (size < 2 * list.size()) size *= 2;
        slots_.assign(size, Place{});
        for (std::size_t p = 0; p + 3 <= list.size(); ++p) {
            const std::uint32_t key = Key(list.data() + p);
            std::size_t i = Slot(key);
            while (slots_[i].key != 0 && slots_[i].key != key) i = (i + 1) & (size - 1);
            if (slots_[i].key == 0) slots_[i] = {key, p};  // the first place stays
        }
    }

    const Str& List() const { return list_; }

  private:
    struct Place {
        std::uint32_t key = 0;  // 0: a free slot
        std::size_t place = 0;
    };

    // The three characters, and a bit that keeps every key apart from a free slot.
    static std::uint32_t Key(const char* code) {
        return 1u << 24 | static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
               static_cast<unsigned char>(code[2]);
    }
    std::size_t Slot(std::uint32_t key) const {
        return static_cast<std::size_t>((key * 2654435761u) >> 8) & (slots_.size() - 1);
    }

    Str list_;
    std::vector<Place> slots_ = std::vector<Place>(16);
};

const CodePlaces& PlacesOf(const Str& list) {
    static CodePlaces places;
    if (list != places.List()) places.Take(list);
    return places;
}

}  // namespace

std::int32_t CodeListIndex(std::string_view codes) {
    const Str& list = G().FieldCodeList;
    const CodePlaces& places = PlacesOf(list);
    std::size_t found = Str::npos;
    for (std::size_t p = 0; found == Str::npos && p < codes.size(); p += 3)
        found = p + 3 <= codes.size() ? places.Find(codes.data() + p) : list.find(codes.substr(p));
    if (found == Str::npos) return -1;
    return static_cast<std::int32_t>(found / 4);  // 1-based (found + 1 - 1) / 4
}

Str FieldByCode(std::string_view codes, const Str& defaultValue) {
    return FieldAtIndex(CodeListIndex(codes), defaultValue);
}

Str FieldAtIndex(std::int32_t index, const Str& defaultValue) {
    std::string_view value;
    if (const Str* field = Element(G().FieldValueArray, index)) {
        std::size_t start = 0;
        while (start < field->size() &&
               ((*field)[start] == ' ' || (*field)[start] == '\t' || (*field)[start] == '\n'))
            ++start;
        value = std::string_view(*field).substr(start);
    }
    Str text(value.empty() ? std::string_view(defaultValue) : value);
    FieldNormalise(text);
    return text;
}

std::int32_t TxnFieldFirstChar(std::int32_t index) {
    const Str* field = Element(G().FieldValueArray, index);
    return field && !field->empty() ? static_cast<unsigned char>((*field)[0]) : 0;
}

Str FormatSetting(std::int32_t n) {
    const std::int32_t k = n < 0 ? -n : n;
    if (k < 1 || k > kLastFormatSetting) return {};
    return ReadOrStore(&G().FormatSettings[static_cast<std::size_t>(k)], n < 0);
}

Str StrStore5x12(std::int32_t table, std::int32_t index) {
    const std::int32_t t = table < 0 ? -table : table;
    if (t < 1 || t > 5) return {};
    return ReadOrStore(Element(G().StrStore5x12Tables[static_cast<std::size_t>(t - 1)], index),
                       table < 0);
}

const Str* StrStore5x12Element(std::int32_t table, std::int32_t index) {
    if (table < 1 || table > 5) return nullptr;
    return Element(G().StrStore5x12Tables[static_cast<std::size_t>(table - 1)], index);
}

Str StrStore3x2A(std::int32_t index, std::int32_t group, std::int32_t column) {
    return StrStore3x2(G().StrStore3x2ATables, index, group, column);
}

Str StrStore3x2B(std::int32_t index, std::int32_t group, std::int32_t column) {
    return StrStore3x2(G().StrStore3x2BTables, index, group, column);
}

std::int32_t IntStore3x4(std::int32_t plane, std::int32_t row, std::int32_t column) {
    const bool store = plane < 0;
    const std::int32_t m = store ? -plane - 1 : plane;
    if (m > 11 || row < 0 || row > 2 || column < 0 || column > 1) return 0;
    std::int32_t& cell = G().IntStore3x4Cells[static_cast<std::size_t>((m * 3 + row) * 2 + column)];
    if (!store) return cell;
    cell = StrValInt(G().WorkString);
    return 0;
}

std::int32_t IntTable100x2(std::int32_t value, std::int32_t row, std::int32_t column) {
    auto* r = Element(G().IntTable100x2Cells, row);
    std::int32_t* cell = r ? Element(*r, column) : nullptr;
    if (!cell) return 0;
    if (value > 0) return *cell;
    *cell = -value;
    return 0;
}

Str StrStore2x2x13(std::int32_t mode, std::int32_t& cursor, std::int32_t pair) {
    auto& g = G();
    if (mode == 0) {
        WalkTablesChanged();
        for (auto& p : g.StrStore2x2x13Lists)
            for (auto& list : p)
                for (cursor = 0; cursor < 13; ++cursor)
                    list[static_cast<std::size_t>(cursor)].clear();
        cursor = 13;
        return {};
    }
    if (mode == -1) {
        if (cursor < 0) return {};
        Str* key = List(pair, 0, cursor);
        Str* value = List(pair, 1, cursor);
        if (key && value) {
            WalkTablesChanged();
            key->append(g.WorkString);
            value->append(g.StoreValueText);
        }
        return {};
    }
    const Str* list = List(pair, mode == 1 ? 0 : 1, cursor);
    return list ? *list : Str();
}

namespace {
// Where the code followed by a bar first stands in the key list, as a search for code + "|".
std::size_t CodeWithBarAt(const Str& list, std::string_view code) {
    for (std::size_t from = 0;;) {
        const std::size_t p = list.find(code, from);
        if (p == Str::npos) return p;
        if (p + code.size() < list.size() && list[p + code.size()] == '|') return p;
        from = p + 1;
    }
}
}  // namespace

Str CodeValueLookup(std::int32_t row, std::int32_t pair) {
    std::int32_t r = row;
    const Str* keys = &KeyList(pair, r);
    if (keys->empty()) keys = &KeyList(pair, r = 4);
    if (keys->empty() || row == 5 || row == 6) keys = &KeyList(pair, r = kCommonRow);
    const std::string_view code = G().WorkString;
    std::size_t p = CodeWithBarAt(*keys, code);
    if (p == Str::npos && r != kCommonRow) {
        r = kCommonRow;
        p = CodeWithBarAt(KeyList(pair, r), code);
    }
    if (p == Str::npos) return "XX";
    // Codes take three characters each, so the code's place in the key list is its item's place
    // in the value list.
    const Str* values = List(pair, 1, r);
    const std::string_view v = values ? std::string_view(*values) : std::string_view();
    std::string_view item = "XX";
    std::size_t start = 0;
    for (std::int64_t place = static_cast<std::int64_t>(p) + 1; place >= 0; place -= 3) {
        const std::size_t bar = v.find('|', start);
        if (bar == std::string_view::npos) break;
        item = v.substr(start, bar - start);
        start = bar + 1;
    }
    return Str(item);
}

void StoreFormatSetting(std::int32_t n, const Str& text) {
    EngineGlobals& g = G();
    Str kept = g.WorkString;
    g.WorkString = text;
    FormatSetting(-n);
    g.WorkString = kept;
}

}  // namespace zov
