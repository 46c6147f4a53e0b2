#include "record/answer_table.h"

#include <cstdio>

#include "runtime/numbered_files.h"

namespace zov {

namespace {

constexpr std::size_t kHeaderLength = 97;
constexpr std::size_t kRecordLength = 22;

// The header of a new table holding one record. The date of last update is always 1999-01-01,
// and the descriptor bytes 12 to 15 are the values readers of this table have always seen.
Str NewTableHeader() {
    Str h(kHeaderLength, '\0');
    h[0] = '\x03';
    h[1] = 99;
    h[2] = 1;
    h[3] = 1;
    h[4] = 1;  // one record
    h[8] = static_cast<char>(kHeaderLength);
    h[10] = static_cast<char>(kRecordLength);
    h[30] = '\x91';
    struct Field {
        const char* name;
        char tag;
        char length;
    };
    const Field fields[] = {{"APPROVAL", '\x07', 1}, {"ANSWER", '\x08', 20}};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::size_t d = 32 + 32 * i;
        const Str name = fields[i].name;
        h.replace(d, name.size(), name);
        h[d + 11] = 'C';
        h[d + 12] = fields[i].tag;
        h[d + 13] = '\0';
        h[d + 14] = '\x4C';
        h[d + 15] = '\x76';
        h[d + 16] = fields[i].length;
        h[d + 20] = '\x01';
    }
    h[96] = '\x0D';
    return h;
}

// Blank deletion flag, then the answer's first 21 characters padded with blanks.
Str AnswerRecord(const Str& answer) {
    Str record = " " + answer.substr(0, kRecordLength - 1);
    record.resize(kRecordLength, ' ');
    return record;
}

bool WriteAll(std::FILE* s, const Str& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), s) == bytes.size();
}

}  // namespace

void AnswerTableAppend(const Str& answer, const Str& fileName) {
    Str name = fileName;
    std::int32_t number = 0, status = 0, mode = kOpenUpdateBinary;
    FileOpen(name, mode, number, status);
    std::FILE* s = status == 0 ? FileStream(number) : nullptr;
    if (s && FileLof(number) > 0) {
        // Record count: bytes 4 to 7, little-endian, raised whatever they held.
        unsigned char count[4] = {0, 0, 0, 0};
        std::fseek(s, 4, SEEK_SET);
        const std::size_t got = std::fread(count, 1, 4, s);
        (void)got;  // a table shorter than its count field is trusted too: the rest reads 0
        std::uint32_t n =
            static_cast<std::uint32_t>(count[0]) | static_cast<std::uint32_t>(count[1]) << 8 |
            static_cast<std::uint32_t>(count[2]) << 16 | static_cast<std::uint32_t>(count[3]) << 24;
        ++n;
        for (int i = 0; i < 4; ++i) count[i] = static_cast<unsigned char>(n >> (8 * i));
        // The record goes on first, so a failure part-way leaves a count that is not ahead of
        // the records.
        std::fseek(s, 0, SEEK_END);
        if (WriteAll(s, AnswerRecord(answer)) && std::fflush(s) == 0) {
            std::fseek(s, 4, SEEK_SET);
            std::fwrite(count, 1, 4, s);
        }
        FileClose(number);
        return;
    }
    // Missing or empty: a new table with its header and this one record.
    mode = kOpenWrite;
    name = fileName;
    FileOpen(name, mode, number, status);
    if (status != 0) return;
    s = FileStream(number);
    if (s) WriteAll(s, NewTableHeader() + AnswerRecord(answer));
    FileClose(number);
}

}  // namespace zov
