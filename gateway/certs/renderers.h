#pragma once
// The certificate manager's texts for values: what the log writes of the kit's reports and
// what the browser shows in its cells and its value viewer. Nothing here needs a display.
#include <cstdint>
#include <span>
#include <string>

#include "setkit/desk_kit.h"

namespace certs {

using Bytes = std::span<const std::uint8_t>;

// Printable bytes kept, every other one ".".
std::string Printable(Bytes bytes);
// "%02X" per byte.
std::string Hex(Bytes bytes);
// Type 30 (BMPString, big-endian 16-bit units counted in bytes): "%04x " per unit; type 19
// (PrintableString): the characters; any other type: empty.
std::string DirectoryString(int type, Bytes bytes);

// How the user's locale writes dates and times, as the C library gives it.
struct LocaleFormat {
    enum Order { kMonthDayYear, kDayMonthYear, kYearMonthDay } order = kMonthDayYear;
    std::string date_separator = "/";
    std::string time_separator = ":";
    bool hours24 = true;
    std::string am = "am", pm = "pm";
};
LocaleFormat CurrentLocaleFormat();
// Date and time of a count of seconds since 1970 in local time; 0 gives an empty text.
std::string Timestamp(std::uint32_t seconds, const LocaleFormat& format);

// The kit's code tables; a value outside its table is "Unknown" (transaction type 25: empty).
std::string TransactionTypeName(int value);
std::string TransactionStateName(int value);
std::string ToolkitStateName(int value);
std::string SeverityName(int value);
std::string ErrorCodeText(int code);
// The name of a SET message type (0 "PInitReq" to 32 "Error"); "Unknown" outside.
std::string SetMessageName(int type);

// The "Processing CInitRes" block of a certificate response; empty without a record.
std::string CertificateInfoText(const setkit::desk::CertificateInfo& info, const LocaleFormat& locale);

// One reported error parameter by its type.
std::string ParameterText(const setkit::desk::ErrorParameter& parameter);
// The whole "*** S/PAY Error ***" block of a report.
std::string ErrorNoticeText(const setkit::desk::ErrorReport& report);
// The log block of a failed ODBC call; empty when the driver gave no message.
std::string SqlErrorText(std::string message, const std::string& state, long native);

// Browser cells.
std::string NumberCell(long value, bool hexadecimal);
std::string BytesCell(Bytes bytes, bool hide_unprintable);
std::string TypedCell(int type, Bytes bytes, bool hide_unprintable);
std::string CertificateTypeNames(long value);
std::string KeyUsageNames(long value);
std::string StatusName(long value);
std::string RequestTypeName(long value);
std::string StatusCodeName(long value);
// The value viewer: "%08x %d" of a number, a hexadecimal dump of bytes (16 a line).
std::string NumberDump(long value);
std::string Dump(Bytes bytes);

}  // namespace certs
