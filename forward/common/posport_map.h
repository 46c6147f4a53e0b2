#pragma once
// Which stores a posport link serves and each store's index on the link: "0-000/1-001/", the
// store's index in the configuration, "-", its index text on the link, "/" (or "\").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fwd {

struct CPosportMapEntry {
    CPosportMapEntry(std::int32_t store, std::string index)
        : store(store), index(std::move(index)) {}
    // The store number as a 32-bit atol reads it: its leading digits (0 for none), held at the
    // ends of its range.
    CPosportMapEntry(std::string_view store_text, std::string index);

    std::int32_t store;
    std::string index;
};

class CPosportMapList {
  public:
    // Replaces the entries with the pairs of the text. A piece without "-" (an empty one too)
    // stops it: false, and the pairs before it stay.
    bool Parse(std::string_view text);
    std::string Format() const;

    void AddEntry(std::int32_t store, std::string index) {
        entries_.emplace_back(store, std::move(index));
    }
    void AddEntryFromText(std::string_view store, std::string index) {
        entries_.emplace_back(store, std::move(index));
    }
    // False when there is no n-th entry.
    bool GetEntry(std::size_t n, std::int32_t& store, std::string& index) const;
    std::size_t GetCount() const { return entries_.size(); }
    void RemoveAllEntries() { entries_.clear(); }

  private:
    std::vector<CPosportMapEntry> entries_;
};

}  // namespace fwd
