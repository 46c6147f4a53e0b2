#include "certs/renderers.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <iterator>

namespace certs {
namespace {

const char* const kTransactionTypes[] = {
    "Toolkit installation", "Purchase Init", "Purchase", "Inquiry", "Certificate Init",
    "Certificate Reg Form", "Certificate", "Certificate Inquiry", "Authorization",
    "Authorization Reversal", "Capture", "Capture Reversal", "Credit", "Credit Reversal",
    "Batch Administration", "Payment Gateway Certificate", "Error", "Account Initialization",
    "Balance", "Transfer Confirm", "Record Refer", "Transfer", "Transfer Cancel",
    "Transfer Inquiry", "Change PIN"};
const char* const kTransactionStates[] = {
    "Initializing", "Processing Request", "Generating Request", "Request Complete",
    "Request Error", "Pending Response", "Processing Response", "Generating Response",
    "Response Complete", "Response Error", "Processing Error"};
const char* const kToolkitStates[] = {
    "Uninitialized", "Normal", "Shutdown Requested", "Shutting Down"};
const char* const kSeverities[] = {
    "Operation Error", "Transaction Error", "Sytem Error"};
const char* const kErrorCodes[] = {
    "Verify DD failed", "Incomplete message wrapper", "Inconsistent message wrapper",
    "Incomplete message", "Inconsistent message", "Challange failed",
    "Purchase info does not match", "Record not found", "Signature is missing",
    "Signature is invalid", "Envelope is invalid", "Crypto is uninitialized", "Invalid LID_M",
    "Missing PReq", "Missing AuthRes", "Invalid RRPID", "Missing GKThumb", "Memory allocation",
    "ASN1 Encoding", "ASN1 Decoding", "Unknown message type", "Transaction record not found",
    "Unexpected OAEP data type", "Bad OAEP data type", "Merchant/Brand record not found",
    "No PReq has been sent", "OAEP Encode", "OAEP Encode", "Input data", "Cannot extract key",
    "Callout returned error", "Unable to put transaction record", "OAEP hash mismatch",
    "Unknown MarketSpecAuthData", "Unknown MarketSpecCapData", "Unexpected key name type",
    "Record has bad MAC", "Certificate is invalid", "CRL is invalid", "A certificate is missing",
    "A new random seed is required", "Trying to reinstall", "Unexpected attribute type",
    "Invalid authority name type", "Invalid month", "Certificate type invalid", "Unimplemented",
    "MerchantID in message does not match one in certificate", "Invalid hash of OIData",
    "Invalid HOD2", "Missing AuthReq", "Invalid shutdown", "Toolkit is being shutdown",
    "Invalid PIN", "Incorrect record key", "Key set record not found", "Duplicate PReq",
    "Duplicate response", "Cardholder certificate is required", "Missing key set record",
    "Database error", "Missing CapReq", "Invalid argument data", "Unable to send a SET message",
    "Crypto device error", "Crypto device not present", "Crypto device incorrectly inserted",
    "Unexpected PKCS #7 message content type", "Unable to update Merchant-Brand table",
    "Unexpected brand identifier", "Root certificate not loaded correctly", "Invalid entity type",
    "Signer's cert not in message or database", "Unable to generate random number",
    "Capture item not consistent with purchase", "Invalid certificate request type",
    "Error creating authorization token", "Child certificate identification",
    "Parent certificate identification", "Certificate field error", "Certificate field missing",
    "Certificate chain error", "Internal routine error", "Invalid root certificate",
    "Certificate revoked", "Invalid pan secret length", "Cardholder ID mismatch",
    "Certificate public key mismatch", "SET Error message received",
    "No prior response for this inquiry operation",
    "Mismatched values in signing and enveloping certs", "Bank ID Numbers do not match",
    "Unexpected cert key usage", "Unexpected cert basic constraint flag value",
    "Certificate key usage does not match basic constraint",
    "Certificate basic constraint path length wrong"};

const char* const kSetMessages[] = {
    "PInitReq", "PInitRes", "PReq", "PRes", "InqReq", "InqRes", "AuthReq", "AuthRes",
    "AuthRevReq", "AuthRevRes", "CapReq", "CapRes", "CapRevReq", "CapRevRes", "CredReq",
    "CredRes", "CredRevReq", "CredRevRes", "PCertReq", "PCertRes", "BatchAdminReq",
    "BatchAdminRes", "CardCInitReq", "CardCInitRes", "AqCInitReq", "AqCInitRes", "RegFormReq",
    "RegFormRes", "CertReq", "CertRes", "CertInqReq", "CertInqRes", "Error"};

// The name of the value in a table whose first entry is the value `first`. The value is
// compared before anything is subtracted from it, so that no number overflows.
template <std::size_t N>
std::string Lookup(const char* const (&table)[N], long value, long first = 0) {
    if (value < first) return "Unknown";
    const auto index = static_cast<unsigned long>(value) - static_cast<unsigned long>(first);
    return index < N ? table[index] : "Unknown";
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, format, arguments);
    va_end(arguments);
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof small) return small;
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    va_start(arguments, format);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

bool IsPrintable(std::uint8_t c) { return c >= 0x20 && c < 0x7F; }

std::string Names(long value, std::initializer_list<std::pair<long, const char*>> names) {
    std::string text;
    for (const auto& [bit, name] : names)
        if (value & bit) text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

}  // namespace

std::string Printable(Bytes bytes) {
    std::string text;
    for (std::uint8_t c : bytes) text += IsPrintable(c) ? static_cast<char>(c) : '.';
    return text;
}

std::string Hex(Bytes bytes) {
    std::string text;
    for (std::uint8_t c : bytes) text += Format("%02X", c);
    return text;
}

std::string DirectoryString(int type, Bytes bytes) {
    if (type == 19) return {bytes.begin(), bytes.end()};
    if (type != 30) return {};
    std::string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += Format("%04x ", bytes[i] << 8 | bytes[i + 1]);
    return text;
}

LocaleFormat CurrentLocaleFormat() {
    LocaleFormat format;
    // The order of the day, month and year fields and the first separator of the locale's date
    // picture; its time picture tells whether the day has 24 hours.
    const std::string date = nl_langinfo(D_FMT);
    std::string fields;
    for (std::size_t i = 0; i + 1 < date.size(); ++i) {
        if (date[i] != '%') continue;
        const char f = date[++i];
        if (f == 'd' || f == 'e') fields += 'd';
        if (f == 'm' || f == 'b') fields += 'm';
        if (f == 'y' || f == 'Y') fields += 'y';
        if (fields.size() == 1 && i + 1 < date.size() && date[i + 1] != '%')
            format.date_separator = date.substr(i + 1, 1);
    }
    if (fields.rfind("dm", 0) == 0) format.order = LocaleFormat::kDayMonthYear;
    if (fields.rfind("y", 0) == 0) format.order = LocaleFormat::kYearMonthDay;
    const std::string time = nl_langinfo(T_FMT);
    format.hours24 = time.find("%I") == std::string::npos && time.find("%r") == std::string::npos;
    for (std::size_t i = 0; i + 2 < time.size(); ++i)
        if (time[i] == '%' && time[i + 2] != '%') {
            format.time_separator = time.substr(i + 2, 1);
            break;
        }
    return format;
}

std::string Timestamp(std::uint32_t seconds, const LocaleFormat& format) {
    if (seconds == 0) return {};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return {};
    const int day = local.tm_mday, month = local.tm_mon + 1, year = local.tm_year + 1900;
    const char* s = format.date_separator.c_str();
    std::string date;
    switch (format.order) {
        case LocaleFormat::kMonthDayYear: date = Format("%02d%s%02d%s%02d", month, s, day, s, year); break;
        case LocaleFormat::kDayMonthYear: date = Format("%02d%s%02d%s%02d", day, s, month, s, year); break;
        case LocaleFormat::kYearMonthDay: date = Format("%02d%s%02d%s%02d", year, s, month, s, day); break;
    }
    const char* ts = format.time_separator.c_str();
    std::string time;
    if (format.hours24) {
        time = Format("%02d%s%02d%s%02d", local.tm_hour, ts, local.tm_min, ts, local.tm_sec);
    } else {
        const int hour = local.tm_hour > 12 ? local.tm_hour - 12 : local.tm_hour;
        time = Format("%02d%s%02d%s%02d %s", hour, ts, local.tm_min, ts, local.tm_sec,
                      (local.tm_hour < 12 ? format.am : format.pm).c_str());
    }
    return date + " " + time;
}

std::string TransactionTypeName(int value) { return value == 25 ? "" : Lookup(kTransactionTypes, value); }
std::string TransactionStateName(int value) { return Lookup(kTransactionStates, value); }
std::string ToolkitStateName(int value) { return Lookup(kToolkitStates, value); }
std::string SeverityName(int value) { return Lookup(kSeverities, value, 1); }
std::string SetMessageName(int type) { return Lookup(kSetMessages, type); }

std::string ErrorCodeText(int code) { return Lookup(kErrorCodes, code, 2400); }

std::string CertificateInfoText(const setkit::desk::CertificateInfo& info, const LocaleFormat& locale) {
    if (!info.present) return {};
    auto directory = [](const setkit::desk::DirectoryText& d) { return DirectoryString(d.type, d.data); };
    return "Processing CInitRes\r\nPublic  key valid between " + Timestamp(info.public_start, locale) +
           " and " + Timestamp(info.public_end, locale) + ".\r\nPrivate key valid between " +
           Timestamp(info.private_start, locale) + " and " + Timestamp(info.private_end, locale) +
           "\r\nCountry     : " + Printable(info.country) + "\r\nOrganization: " +
           directory(info.organization) + "\r\nBrand       : " + directory(info.brand) +
           "\r\nPolicy      : " + directory(info.policy);
}

std::string ParameterText(const setkit::desk::ErrorParameter& p) {
    const bool empty = p.null || p.bytes.empty();
    switch (p.type) {
        case 0: return "No parameter";
        case 1: return Format("%d (0x%X)", static_cast<int>(p.number), static_cast<unsigned>(p.number));
        case 2: {
            if (empty) return "Empty bitmap string.";
            std::string text;
            for (std::size_t i = 0; i + 1 < p.bytes.size(); i += 2)
                text += Format("%04x ", p.bytes[i] << 8 | p.bytes[i + 1]);
            return text;
        }
        case 3: return empty ? "Empty octet string" : Printable(p.bytes) + "\r\n" + Hex(p.bytes);
        case 4: return p.null ? "Null" : std::string(p.bytes.begin(), p.bytes.end());
        case 5: return "Any...";
        case 6:
            return empty ? "Empty directory string"
                         : DirectoryString(static_cast<int>(p.number), p.bytes);
        default: return {};
    }
}

std::string ErrorNoticeText(const setkit::desk::ErrorReport& report) {
    std::string text = Format(
        "*** S/PAY Error ***\r\nTransaction type : %s\r\nTransaction state: %s\r\nLocal ID         : "
        "%s\r\nToolkit state    : %s\r\nSeverity         : %s\r\nErrors on stack  : %i\r\n",
        TransactionTypeName(report.transaction_type).c_str(),
        TransactionStateName(report.transaction_state).c_str(), Hex(report.local_id).c_str(),
        ToolkitStateName(report.toolkit_state).c_str(), SeverityName(report.severity).c_str(),
        static_cast<int>(report.errors.size()));
    for (const setkit::desk::ErrorEntry& e : report.errors)
        text += Format(
            "Error            : %d (0x%04x): %s\r\nParameter 1      : %s\r\nParameter 2      : %s\r\n",
            e.code, static_cast<unsigned>(e.code), ErrorCodeText(e.code).c_str(),
            ParameterText(e.first).c_str(), ParameterText(e.second).c_str());
    return text;
}

std::string SqlErrorText(std::string message, const std::string& state, long native) {
    if (message.size() > 511) message.resize(511);
    if (!message.empty() && message.back() == '\n') message.pop_back();
    if (message.empty()) return {};
    return Format("*** ODBC SQL Error ***\r\n%s\r\nState: %s\r\nNative error: %li (0x%lX)",
                  message.c_str(), state.c_str(), native, static_cast<unsigned long>(native));
}

std::string NumberCell(long value, bool hexadecimal) {
    return hexadecimal ? Format("0x%lx", static_cast<unsigned long>(value) & 0xFFFFFFFFul)
                       : Format("%ld", value);
}

std::string BytesCell(Bytes bytes, bool hide_unprintable) {
    if (hide_unprintable)
        for (std::uint8_t c : bytes)
            if (!IsPrintable(c)) return "...";
    return Printable(bytes);
}

std::string TypedCell(int type, Bytes bytes, bool hide_unprintable) {
    if (type != 19) return "...";
    if (hide_unprintable)
        for (std::uint8_t c : bytes)
            if (!IsPrintable(c)) return "...";
    return {bytes.begin(), bytes.end()};
}

std::string CertificateTypeNames(long value) {
    if (value == 0) return "None";
    return Names(value, {{0x8000, "Cardholder"}, {0x4000, "Merchant"}, {0x2000, "Payment gateway"},
                         {0x1000, "Cardholder CA"}, {0x800, "Merchant CA"}, {0x400, "Gildway CA"},
                         {0x200, "Geopolitical CA"}, {0x100, "Brand CA"}, {0x80, "Root CA"},
                         {0x40, "Acquirer"}});
}

std::string KeyUsageNames(long value) {
    return Names(value, {{0x40, "Digital signature"}, {0x20, "Non repudiation"},
                         {0x10, "Key encipherment"}, {0x8, "Data encipherment"},
                         {0x4, "Key agreement"}, {0x2, "Key cert sign"}, {0x1, "Crl sign"}});
}

std::string StatusName(long value) {
    static const char* const kNames[] = {"Invalid", "Unverified", "Verified"};
    return Lookup(kNames, value);
}

std::string RequestTypeName(long value) {
    static const char* const kNames[] = {
        "cardInitialSig", "cardInitialEnc", "cardInitialBoth", "merInitialSig", "merInitialEnc",
        "merInitialBoth", "pgwyInitialSig", "pgwyInitialEnc", "pgwyInitialBoth", "cardRenewalSig",
        "cardRenewalEnc", "cardRenewalBoth", "merRenewalSig", "merRenewalEnc", "merRenewalBoth",
        "pgwyRenewalSi", "pgwyRenewalEnc"};
    return Lookup(kNames, value, 1);
}

std::string StatusCodeName(long value) {
    static const char* const kNames[] = {
        "requestComplete", "invalidLanguage", "invalidBIN", "sigValidationFail", "decryptionError",
        "requestInProgress", "rejectedIssuer", "requestPended", "rejectedByAcquirer"};
    return Lookup(kNames, value, 1);
}

std::string NumberDump(long value) {
    return Format("%08lx %ld", static_cast<unsigned long>(value) & 0xFFFFFFFFul, value);
}

std::string Dump(Bytes bytes) {
    std::string text;
    for (std::size_t line = 0; line < bytes.size(); line += 16) {
        const std::size_t n = std::min<std::size_t>(16, bytes.size() - line);
        text += Format("%08zX  ", line);
        for (std::size_t i = 0; i < 16; ++i)
            text += i < n ? Format("%02X ", bytes[line + i]) : "   ";
        text += "  ";
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t c = bytes[line + i];
            text += c < 0x20 || c == 0x7F ? '.' : static_cast<char>(c);
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace certs
