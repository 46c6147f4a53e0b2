#include "shared/hub_record.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace orlen {

namespace {

constexpr std::string_view kTag = "Kifa";

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool IsSeparator(char c) { return c == kRecordTab || c == kRecordEnd; }

// Fields of [begin, end) split at TAB alone. `reach` is where the last one ends; `endedOnTab`
// tells that the text ran out right after a TAB.
std::size_t SplitAtTabs(const char* begin, const char* end, std::string_view* fields,
                        std::size_t maxFields, const char** reach, bool* endedOnTab) {
    const char* p = begin;
    std::size_t n = 0;
    *reach = begin;
    *endedOnTab = false;
    while (n < maxFields && p < end) {
        const void* tab = std::memchr(p, kRecordTab, static_cast<std::size_t>(end - p));
        const char* stop = tab ? static_cast<const char*>(tab) : end;
        fields[n++] = std::string_view(p, static_cast<std::size_t>(stop - p));
        *reach = stop;
        if (tab == nullptr) return n;
        p = stop + 1;
    }
    *endedOnTab = n < maxFields && p == end && n > 0;
    return n;
}

std::string Header(char direction, char recordClass, std::string_view layout) {
    std::string record(kTag);
    record += direction;
    record += recordClass;
    record += layout;
    return record;
}

std::string Command(char direction, char recordClass, std::string_view word) {
    std::string record = Header(direction, recordClass, "000000");
    record += kRecordTab;
    record += word;
    return record;
}

struct WordLength {
    std::string_view word;
    std::size_t hub;
    std::size_t workstation;
};

constexpr std::array<WordLength, 9> kWordLengths = {{
    {"LOGON", 17, 17},
    {"LOGOFF", 18, 18},
    {"PING", 16, 16},
    {"MERCHANTS", 21, 0},
    {"OPEN", 16, 16},
    {"CLOSE", 17, 17},
    {"SETTLE", 18, 18},
    {"MSG", 18, 18},
    {"OPTIONS", 19, 19},
}};

}  // namespace

bool ReadHubHeader(std::string_view record, HubHeader& header) {
    if (record.size() < kHeaderLength) return false;
    // The tag is letters only: with bit 0x20 set, only its two cases match.
    for (std::size_t i = 0; i < kTag.size(); ++i)
        if ((record[i] | 0x20) != (kTag[i] | 0x20)) return false;
    header.direction = Upper(record[4]);
    header.recordClass = Upper(record[5]);
    header.layout = RecordLayout(record);
    return true;
}

int RecordLayout(std::string_view record) {
    int layout = 0;
    for (std::size_t i = 8; i < 12 && i < record.size(); ++i) {
        const char c = record[i];
        layout = layout * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
    }
    return layout;
}

std::size_t SplitRecordFields(std::string_view record, std::string_view* fields,
                              std::size_t maxFields) {
    // TABs first, then one look for an end byte over what those fields cover: a record's tail
    // past its last field is never read, and a long record is looked at once, not per field.
    const char* const begin = record.data();
    const char* reach = begin;
    bool endedOnTab = false;
    std::size_t n =
        SplitAtTabs(begin, begin + record.size(), fields, maxFields, &reach, &endedOnTab);
    const void* found = std::memchr(begin, kRecordEnd, static_cast<std::size_t>(reach - begin));
    if (found == nullptr) return n;
    const char* endByte = static_cast<const char*>(found);
    n = SplitAtTabs(begin, endByte, fields, maxFields, &reach, &endedOnTab);
    // The end byte ends one more field: an empty one after a TAB, or one that is all there is.
    if (n < maxFields && (endedOnTab || endByte == begin)) fields[n++] = std::string_view(endByte, 0);
    return n;
}

std::vector<std::string_view> SplitRecordFields(std::string_view record, std::size_t maxFields) {
    std::vector<std::string_view> fields(maxFields);
    fields.resize(SplitRecordFields(record, fields.data(), maxFields));
    return fields;
}

char* CRecordTokenizer::Next(char* text) {
    if (text != nullptr) rest_ = text;
    if (rest_ == nullptr || *rest_ == 0) {
        rest_ = nullptr;
        return nullptr;
    }
    char* field = rest_;
    char* end = field;
    while (*end != 0 && !IsSeparator(*end)) ++end;
    if (*end == 0) {
        rest_ = nullptr;
    } else {
        // What follows an end byte is no part of this record.
        const bool last = *end == kRecordEnd;
        *end = 0;
        rest_ = last ? nullptr : end + 1;
    }
    return field;
}

bool IsRecordWord(std::string_view field, std::string_view word) {
    if (field.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Upper(field[i]) != Upper(word[i])) return false;
    return true;
}

std::size_t MinimumWordLength(std::string_view word, bool atHub) {
    for (const auto& entry : kWordLengths)
        if (entry.word.size() == word.size() && IsRecordWord(word, entry.word))
            return atHub ? entry.hub : entry.workstation;
    return 0;
}

ClientRoute RouteAtClient(std::string_view record) {
    HubHeader header;
    if (!ReadHubHeader(record, header)) return ClientRoute::Ignore;
    if (header.direction == 'I') {
        if (header.recordClass == 'A') return ClientRoute::Session;
        if (header.recordClass == 'T') return ClientRoute::PushedTransaction;
        return ClientRoute::Ignore;
    }
    if (header.direction == 'R' || header.direction == 'U') {
        switch (header.recordClass) {
            case 'A':
                return ClientRoute::Session;
            case 'B':
                return ClientRoute::BatchReply;
            case 'D':
                return ClientRoute::Download;
            case 'T':
                return ClientRoute::TransactionReply;
            default:
                return ClientRoute::Ignore;
        }
    }
    return ClientRoute::Ignore;
}

std::string LogonRecord(std::string_view station) {
    std::string record = Command('I', 'A', "LOGON");
    record += kRecordTab;
    record += station;
    record += kRecordEnd;
    return record;
}

std::string LogoffRecord() { return Command('I', 'A', "LOGOFF") + kRecordEnd; }

std::string MerchantsRecord() { return Command('I', 'A', "MERCHANTS") + kRecordTab + kRecordEnd; }

std::string OpenBatchRecord(std::string_view batch) {
    std::string record = Command('I', 'B', "OPEN");
    record += kRecordTab;
    record += batch;
    record += kRecordTab;
    record += kRecordTab;
    record += kRecordEnd;
    return record;
}

std::string DeleteBatchRecord(std::string_view batch, const std::vector<std::string>& further) {
    std::string record = Command('I', 'B', "DELETE");
    record += kRecordTab;
    record += batch;
    for (const auto& field : further) {
        record += kRecordTab;
        record += field;
    }
    record += kRecordEnd;
    return record;
}

std::string DownloadRecord(int layout, std::int32_t index, std::int32_t count) {
    char code[12];
    std::snprintf(code, sizeof code, "00%04u", static_cast<unsigned>(layout) % 10000u);
    std::string record = Header('I', 'D', code);
    record += kRecordTab;
    record += std::to_string(index);
    record += kRecordTab;
    record += std::to_string(count);
    record += kRecordTab;
    record += kRecordEnd;
    return record;
}

std::string SettleRecord(const std::vector<std::string>& batchFields) {
    std::string record = Header('I', 'S', "002031");
    for (const auto& field : batchFields) {
        record += kRecordTab;
        record += field;
    }
    record += kRecordEnd;
    return record;
}

std::string TransactionRecord(const std::vector<KeyValue>& fields) {
    std::string record = Header('I', 'T', "002011");
    for (const auto& field : fields) {
        record += kRecordTab;
        record += field.key;
        record += '=';
        record += field.value;
    }
    record += kRecordEnd;
    return record;
}

std::string OldFormRecord(const std::vector<std::string>& fields) {
    std::string record = Header('0', '0', "001011");
    for (const auto& field : fields) {
        record += kRecordTab;
        record += field;
    }
    record += kRecordEnd;
    return record;
}

std::string HubCommandRecord(std::string_view word) { return Command('I', 'A', word) + kRecordEnd; }

std::string MerchantReplyRecord(std::string_view merchant) {
    std::string record = Command('R', 'A', merchant);
    record += kRecordTab;
    record += kRecordEnd;
    return record;
}

std::string OptionsRecord(bool settleOk, bool batchesOk, bool transOk) {
    std::string record = Command('I', 'A', "OPTIONS");
    if (settleOk) record += std::string(1, kRecordTab) + "SETTLEOK";
    if (batchesOk) record += std::string(1, kRecordTab) + "BATCHESOK";
    if (transOk) record += std::string(1, kRecordTab) + "TRANSOK";
    record += kRecordTab;
    record += kRecordEnd;
    return record;
}

std::string NoticeRecord(std::string_view text) {
    std::string record = Command('U', 'A', "MSG");
    record += kRecordTab;
    record += text;
    record += kRecordTab;
    record += kRecordEnd;
    return record;
}

std::string SessionErrorRecord() { return Command('R', 'A', "ERROR") + kRecordEnd; }

std::string BatchErrorRecord(std::string_view word) {
    return Command('R', 'B', word) + kRecordTab + kRecordEnd;
}

}  // namespace orlen
