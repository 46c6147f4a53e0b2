#include "line_swap.h"

#include <cstring>

namespace tools {

void LineSwap::line(std::string_view text, std::string& out) const {
    if (search_.empty()) {
        out.append(text);
        return;
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
        const void* hit =
            ::memmem(text.data() + pos, text.size() - pos, search_.data(), search_.size());
        if (!hit) break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        out.append(text.data() + pos, at - pos);
        out.append(replacement_);
        pos = at + search_.size();
    }
    out.append(text.data() + pos, text.size() - pos);
}

void LineSwap::flush(bool atEnd, std::string& out) {
    const std::string_view text = pending_;
    std::size_t start = 0;
    while (start < text.size()) {
        const void* nl = std::memchr(text.data() + start, '\n', text.size() - start);
        if (!nl && !atEnd) break;
        const std::size_t end =
            nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) + 1
               : text.size();
        line(text.substr(start, end - start), out);
        start = end;
    }
    pending_.erase(0, start);
}

void LineSwap::Feed(std::string_view piece, std::string& out) {
    // Whole lines straight from the piece; only an unfinished line is kept back.
    if (pending_.empty()) {
        const void* last = ::memrchr(piece.data(), '\n', piece.size());
        if (!last) {
            pending_.assign(piece);
            return;
        }
        const auto end = static_cast<std::size_t>(static_cast<const char*>(last) - piece.data()) + 1;
        std::size_t start = 0;
        while (start < end) {
            const auto* nl =
                static_cast<const char*>(std::memchr(piece.data() + start, '\n', end - start));
            const auto stop = static_cast<std::size_t>(nl - piece.data()) + 1;
            line(piece.substr(start, stop - start), out);
            start = stop;
        }
        pending_.assign(piece.substr(end));
        return;
    }
    pending_.append(piece);
    flush(false, out);
}

void LineSwap::Finish(std::string& out) { flush(true, out); }

}  // namespace tools
