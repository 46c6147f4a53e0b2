#pragma once
// Name/value pairs cut out of delimited texts: connect strings ("DSN=x;UID=y;") and column lists.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fwd {

class CNameValuePair {
  public:
    // The first piece of the text between separators (leading ones skipped) is the name, the next
    // the value; anything after that is dropped. A missing piece is an empty text.
    CNameValuePair(std::string_view text, char separator);

    void SetName(std::string_view name) { name_ = name; }
    void SetValue(std::string_view value) { value_ = value; }
    const std::string& GetName() const { return name_; }
    const std::string& GetValue() const { return value_; }

  private:
    std::string name_, value_;
};

class CNameValueList {
  public:
    explicit CNameValueList(std::size_t capacity = 100) { items_.reserve(capacity); }

    // The new count.
    std::size_t Add(std::string_view text, char separator);
    // The value of the first pair of that name (compared exactly); null when there is none.
    const std::string* Find(std::string_view name) const;
    // Null outside the pairs.
    const CNameValuePair* GetAt(std::size_t index) const;
    const CNameValuePair* First();
    const CNameValuePair* Next();
    void Clear();
    std::size_t Count() const { return items_.size(); }

  private:
    std::vector<std::unique_ptr<CNameValuePair>> items_;
    std::ptrdiff_t cursor_ = -1;
};

// Cuts a text at each separator into the pieces between them, empty pieces included.
std::vector<std::string_view> SplitText(std::string_view text, char separator);

}  // namespace fwd
