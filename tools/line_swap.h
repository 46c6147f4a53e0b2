#pragma once
// Replacing a text in every line of a stream, fed in pieces of any size: an occurrence is found
// only within one line (its line feed included), and the search resumes after each replacement.
#include <string>
#include <string_view>

namespace tools {

class LineSwap {
  public:
    // An empty search text replaces nothing.
    LineSwap(std::string search, std::string replacement)
        : search_(std::move(search)), replacement_(std::move(replacement)) {}
    // Appends to out the text of every line completed by this piece.
    void Feed(std::string_view piece, std::string& out);
    // Appends the last line, when it has no line feed.
    void Finish(std::string& out);

  private:
    void line(std::string_view text, std::string& out) const;
    void flush(bool atEnd, std::string& out);

    std::string search_, replacement_;
    std::string pending_;
};

}  // namespace tools
