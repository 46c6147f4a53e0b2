#include "common/posport_map.h"

#include <algorithm>
#include <cstdlib>

namespace fwd {

namespace {

// atol of a 32-bit long: past its range the number stops at the nearest end.
std::int32_t StoreNumber(std::string_view text) {
    const long n = std::strtol(std::string(text).c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long>(n, INT32_MIN, INT32_MAX));
}

}  // namespace

CPosportMapEntry::CPosportMapEntry(std::string_view store_text, std::string index)
    : store(StoreNumber(store_text)), index(std::move(index)) {}

bool CPosportMapList::Parse(std::string_view text) {
    RemoveAllEntries();
    while (!text.empty()) {
        const std::size_t separator = text.find_first_of("/\\");
        const std::string_view piece = text.substr(0, separator);
        const std::size_t dash = piece.find('-');
        if (dash == std::string_view::npos) return false;
        AddEntryFromText(piece.substr(0, dash), std::string(piece.substr(dash + 1)));
        text =
            separator == std::string_view::npos ? std::string_view() : text.substr(separator + 1);
    }
    return true;
}

std::string CPosportMapList::Format() const {
    std::string out;
    for (const auto& e : entries_) out += std::to_string(e.store) + "-" + e.index + "/";
    return out;
}

bool CPosportMapList::GetEntry(std::size_t n, std::int32_t& store, std::string& index) const {
    if (n >= entries_.size()) return false;
    store = entries_[n].store;
    index = entries_[n].index;
    return true;
}

}  // namespace fwd
