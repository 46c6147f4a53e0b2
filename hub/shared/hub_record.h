#pragma once
// The text record that workstations, the hub and the web component exchange: a 12-byte header
// ("Kifa", a direction letter, a class letter, six layout digits), TAB-separated fields and the
// end byte 0x1E, at most 2048 bytes. Writers build each form; the reader checks a header, splits
// fields and says where a record goes at a workstation. Records are bytes, never re-encoded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orlen {

inline constexpr char kRecordTab = 0x09;
inline constexpr char kRecordEnd = 0x1E;
inline constexpr std::size_t kHeaderLength = 12;
inline constexpr std::size_t kMaxRecordLength = 2048;
// The reader splits at most this many fields (the header is field 0).
inline constexpr std::size_t kMaxRecordFields = 10;

// Layout numbers: the last four digits of the layout code.
inline constexpr int kLayoutCommand = 0;
inline constexpr int kLayoutOldTransaction = 1011;
inline constexpr int kLayoutTransaction = 2011;
inline constexpr int kLayoutBatch = 2031;
inline constexpr int kLayoutMerchant = 2091;

struct HubHeader {
    char direction = 0;  // upper case: 'I', 'R', 'U', '0'
    char recordClass = 0;  // upper case: 'A', 'B', 'D', 'S', 'T', '0'
    int layout = 0;  // the digits at offsets 8 to 11 (non-digits read as 0)
};

// The header test: false for a record shorter than 12 bytes or without the tag (any case).
bool ReadHubHeader(std::string_view record, HubHeader& header);

// The layout number of offsets 8 to 11, as the reader takes it.
int RecordLayout(std::string_view record);

// Splits a record at TAB and 0x1E into at most `maxFields` fields (field 0 the header); the text
// after the last split stays in the last field up to the next separator.
std::vector<std::string_view> SplitRecordFields(std::string_view record,
                                                std::size_t maxFields = kMaxRecordFields);
// The same into the caller's array of maxFields views: how many were found.
std::size_t SplitRecordFields(std::string_view record, std::string_view* fields,
                              std::size_t maxFields);

// A scan that cuts fields in place, as a C tokenizer does: Next(text) starts on text, Next()
// goes on with the same one; each field is terminated at its TAB or 0x1E, null once used up.
// The text must stay alive and be zero-terminated.
class CRecordTokenizer {
  public:
    char* Next(char* text = nullptr);

  private:
    char* rest_ = nullptr;
};

// A command word matches on the word's own length, ignoring case ("LOGOFF" is not "LOGON").
bool IsRecordWord(std::string_view field, std::string_view word);

// The least length (end byte included) a class A record of the word must have to be acted on;
// 0 for words without one.
std::size_t MinimumWordLength(std::string_view word, bool atHub);

// Where a record goes at a workstation (the client's column).
enum class ClientRoute {
    Ignore,             // not handled (result 1)
    Session,            // I/R/U + A
    PushedTransaction,  // I + T
    BatchReply,         // R/U + B
    Download,           // R/U + D: a data record
    TransactionReply,   // R/U + T
};
ClientRoute RouteAtClient(std::string_view record);

// The forms. Names and numbers are written as decimal text.
std::string LogonRecord(std::string_view station);
std::string LogoffRecord();
std::string MerchantsRecord();
std::string OpenBatchRecord(std::string_view batch);
std::string DeleteBatchRecord(std::string_view batch, const std::vector<std::string>& further = {});
// Layout 2031 (batch headers) or 2011 (transactions) from index, count items.
std::string DownloadRecord(int layout, std::int32_t index, std::int32_t count);
std::string SettleRecord(const std::vector<std::string>& batchFields);
struct KeyValue {
    std::string key;  // four letters
    std::string value;
};
std::string TransactionRecord(const std::vector<KeyValue>& fields);
std::string OldFormRecord(const std::vector<std::string>& fields);
// PING, OPEN, CLOSE, SETTLE, LOGON, LOGOFF sent by the hub.
std::string HubCommandRecord(std::string_view word);
std::string MerchantReplyRecord(std::string_view merchant);
std::string OptionsRecord(bool settleOk, bool batchesOk, bool transOk);
std::string NoticeRecord(std::string_view text);
std::string SessionErrorRecord();
// "ERROR" or "NOTAUTH".
std::string BatchErrorRecord(std::string_view word);

}  // namespace orlen
