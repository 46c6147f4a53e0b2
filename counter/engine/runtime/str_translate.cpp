#include "runtime/str_translate.h"

#include "runtime/numbered_files.h"

namespace zov {

Str StrTranslateChars(const Str& text, const std::int32_t& direction) {
    EngineGlobals& g = G();
    if (!g.TranslateTablesRead) {
        g.TranslateTablesRead = -1;
        Str name = "-503";
        std::int32_t mode = kOpenReadBinary, status = 0;
        g.TranslateFileNumber = 0;
        FileOpen(name, mode, g.TranslateFileNumber, status);
        if (status == 0) {
            FileInputChars(g.TranslateTableNonZero, 256, g.TranslateFileNumber);
            FileInputChars(g.TranslateTableZero, 256, g.TranslateFileNumber);
        }
    }
    const Str& table = direction != 0 ? g.TranslateTableNonZero : g.TranslateTableZero;
    Str t = text;
    for (std::size_t i = 0; i < t.size();) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        unsigned char mapped =
            (c != 0 && c <= table.size()) ? static_cast<unsigned char>(table[c - 1]) : 0;
        if (mapped == 0) {
            // The character that moves into this place is looked at too, so none is skipped.
            t.erase(i, 1);
        } else {
            t[i++] = static_cast<char>(mapped);
        }
    }
    return t;
}

}  // namespace zov
