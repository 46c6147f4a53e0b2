#include "record/request_file_layout.h"

#include <array>
#include <fstream>

#include "record/field_values.h"
#include "win32/file_names.h"

namespace zov {
namespace {

enum ControlField { kMerchant, kComment, kAccount, kExpiry, kAmount, kZip, kStreet, kCount };

void Put(std::int32_t index, const Str& value) {
    auto& fields = G().FieldValueArray;
    if (index >= 0 && static_cast<std::size_t>(index) < fields.size())
        fields[static_cast<std::size_t>(index)] = value;
}

}  // namespace

bool PaymentControlRequestToLayout() {
    auto& g = G();
    const Str& first = g.FieldValueArray[kMerchant];
    if (g.WorkString.empty() || Str("CDG").find(g.WorkString[0]) == Str::npos) return false;
    if (first.size() < 2 || first[0] != '~') return false;
    const std::size_t close = first.find('~', 1);
    if (close == Str::npos) return false;
    std::array<Str, kCount> in;
    for (std::size_t i = 0; i < kCount; ++i) in[i] = g.FieldValueArray[i];
    for (std::size_t i = 0; i < kCount; ++i) g.FieldValueArray[i].clear();
    // The merchant code picks no set here: the master answers with the set file it runs.
    Put(g.AccountFieldIndex, in[kAccount]);
    Put(g.ExpiryFieldIndex, in[kExpiry]);
    Put(g.AmountFieldIndex, in[kAmount]);
    Put(CodeListIndex("ZIP"), in[kZip]);
    Put(CodeListIndex("ADD"), in[kStreet]);
    Put(CodeListIndex("CMx"), in[kMerchant].substr(close + 1));
    return true;
}

bool PaymentControlRequestFile(const Str& path) {
    std::ifstream in(win32::map_file_name(path), std::ios::binary);
    char head[7] = {};
    in.read(head, sizeof head);
    const std::string text(head, static_cast<std::size_t>(in.gcount()));
    return text.size() == 7 && text[0] == '"' && Str("CDG").find(text[1]) != Str::npos &&
           text.compare(3, 4, "\",\"~") == 0;
}

}  // namespace zov
