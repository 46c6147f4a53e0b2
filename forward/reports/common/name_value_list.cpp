#include "common/name_value_list.h"

namespace fwd {

CNameValuePair::CNameValuePair(std::string_view text, char separator) {
    std::size_t at = text.find_first_not_of(separator);
    if (at == std::string_view::npos) return;
    std::size_t end = text.find(separator, at);
    name_ = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (end == std::string_view::npos) return;
    at = text.find_first_not_of(separator, end);
    if (at == std::string_view::npos) return;
    end = text.find(separator, at);
    value_ = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

std::size_t CNameValueList::Add(std::string_view text, char separator) {
    items_.push_back(std::make_unique<CNameValuePair>(text, separator));
    return items_.size();
}

const std::string* CNameValueList::Find(std::string_view name) const {
    for (const auto& item : items_)
        if (item->GetName() == name) return &item->GetValue();
    return nullptr;
}

const CNameValuePair* CNameValueList::GetAt(std::size_t index) const {
    return index < items_.size() ? items_[index].get() : nullptr;
}

const CNameValuePair* CNameValueList::First() {
    cursor_ = 0;
    return GetAt(0);
}

const CNameValuePair* CNameValueList::Next() {
    ++cursor_;
    return cursor_ < 0 ? nullptr : GetAt(static_cast<std::size_t>(cursor_));
}

void CNameValueList::Clear() {
    items_.clear();
    cursor_ = -1;
}

std::vector<std::string_view> SplitText(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find(separator, at);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(at));
            return pieces;
        }
        pieces.push_back(text.substr(at, end - at));
        at = end + 1;
    }
}

}  // namespace fwd
