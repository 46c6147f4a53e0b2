#include "certs/renderers.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <ctime>

namespace {

using setkit::desk::ErrorParameter;

std::vector<std::uint8_t> B(std::initializer_list<int> bytes) {
    std::vector<std::uint8_t> v;
    for (int b : bytes) v.push_back(static_cast<std::uint8_t>(b));
    return v;
}

TEST(Renderers, CellsOfTheBrowser) {
    EXPECT_EQ("Cardholder, Merchant", certs::CertificateTypeNames(0xC000));
    EXPECT_EQ("None", certs::CertificateTypeNames(0));
    EXPECT_EQ("Root CA, Acquirer", certs::CertificateTypeNames(0xC0));
    EXPECT_EQ("Digital signature, Non repudiation", certs::KeyUsageNames(0x60));
    EXPECT_EQ("Key cert sign, Crl sign", certs::KeyUsageNames(3));
    EXPECT_EQ("0xff", certs::NumberCell(255, true));
    EXPECT_EQ("255", certs::NumberCell(255, false));
    EXPECT_EQ("-1", certs::NumberCell(-1, false));
    const auto zero = B({'A', 0, 'B'});
    EXPECT_EQ("A.B", certs::BytesCell(zero, false));
    EXPECT_EQ("...", certs::BytesCell(zero, true));
    EXPECT_EQ("AB", certs::BytesCell(B({'A', 'B'}), true));
    EXPECT_EQ("Shop", certs::TypedCell(19, B({'S', 'h', 'o', 'p'}), true));
    EXPECT_EQ("...", certs::TypedCell(19, zero, true));
    EXPECT_EQ("...", certs::TypedCell(30, B({0, 'A'}), false));
    for (auto [value, name] : {std::pair{0L, "Invalid"}, {1L, "Unverified"}, {2L, "Verified"},
                               {3L, "Unknown"}, {-1L, "Unknown"}})
        EXPECT_EQ(name, certs::StatusName(value));
    EXPECT_EQ("cardInitialSig", certs::RequestTypeName(1));
    EXPECT_EQ("pgwyRenewalEnc", certs::RequestTypeName(17));
    EXPECT_EQ("Unknown", certs::RequestTypeName(0));
    EXPECT_EQ("rejectedByAcquirer", certs::StatusCodeName(9));
    EXPECT_EQ("Unknown", certs::StatusCodeName(10));
    // The first numbers of a table are compared, never subtracted: no number overflows.
    for (const long value : {LONG_MIN, LONG_MAX}) {
        EXPECT_EQ("Unknown", certs::RequestTypeName(value));
        EXPECT_EQ("Unknown", certs::StatusCodeName(value));
    }
}

TEST(Renderers, TheValueViewerDumpsSixteenBytesALine) {
    std::vector<std::uint8_t> value;
    for (int i = 0; i < 20; ++i) value.push_back(static_cast<std::uint8_t>(i < 16 ? 'a' + i : i));
    const std::string dump = certs::Dump(value);
    const std::string first = "00000000  61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70   "
                              "abcdefghijklmnop\r\n";
    const std::string second =
        "00000010  10 11 12 13 " + std::string(12 * 3, ' ') + "  ....\r\n";
    EXPECT_EQ(first + second, dump);
    EXPECT_EQ("", certs::Dump({}));
    EXPECT_EQ("000000ff 255", certs::NumberDump(255));
}

TEST(Renderers, ErrorNoticeBlocks) {
    setkit::desk::ErrorReport report;
    report.transaction_type = 0;
    report.local_id = B({0xAB, 0x01});
    report.severity = 0;
    report.errors.resize(2);
    report.errors[0].code = 2453;
    report.errors[1].code = 2460;
    report.errors[1].first.type = 1;
    report.errors[1].first.number = 26;
    const std::string text = certs::ErrorNoticeText(report);
    EXPECT_EQ(
        "*** S/PAY Error ***\r\nTransaction type : Toolkit installation\r\nTransaction state: "
        "Initializing\r\nLocal ID         : AB01\r\nToolkit state    : Normal\r\nSeverity         : "
        "Unknown\r\nErrors on stack  : 2\r\n"
        "Error            : 2453 (0x0995): Invalid PIN\r\nParameter 1      : No parameter\r\n"
        "Parameter 2      : No parameter\r\n"
        "Error            : 2460 (0x099c): Database error\r\nParameter 1      : 26 (0x1A)\r\n"
        "Parameter 2      : No parameter\r\n",
        text);

    EXPECT_EQ("", certs::TransactionTypeName(25));
    EXPECT_EQ("Unknown", certs::TransactionTypeName(26));
    EXPECT_EQ("Change PIN", certs::TransactionTypeName(24));
    EXPECT_EQ("Unknown", certs::SeverityName(4));
    EXPECT_EQ("Sytem Error", certs::SeverityName(3));
    EXPECT_EQ("Verify DD failed", certs::ErrorCodeText(2400));
    EXPECT_EQ("Certificate basic constraint path length wrong", certs::ErrorCodeText(2495));
    EXPECT_EQ("Unknown", certs::ErrorCodeText(2496));

    const struct {
        int type;
        std::vector<std::uint8_t> bytes;
        bool null;
        long number;
        const char* text;
    } parameters[] = {
        {3, B({0x41, 0, 0x42}), false, 0, "A.B\r\n410042"},
        {3, {}, false, 0, "Empty octet string"},
        {2, B({0x12, 0x34, 0xAB, 0xCD}), false, 0, "1234 abcd "},
        {2, {}, false, 0, "Empty bitmap string."},
        {4, B({'h', 'i'}), false, 0, "hi"},
        {4, {}, true, 0, "Null"},
        {5, {}, false, 0, "Any..."},
        {6, B({0, 'A', 0, 'B'}), false, 30, "0041 0042 "},
        {6, B({'U', 'S'}), false, 19, "US"},
        {6, {}, true, 19, "Empty directory string"},
        {7, B({1}), false, 0, ""},
    };
    for (const auto& p : parameters) {
        ErrorParameter parameter;
        parameter.type = p.type;
        parameter.bytes = p.bytes;
        parameter.null = p.null;
        parameter.number = p.number;
        EXPECT_EQ(p.text, certs::ParameterText(parameter)) << p.type;
    }
}

TEST(Renderers, SqlErrorBlock) {
    EXPECT_EQ("*** ODBC SQL Error ***\r\nno such table: Cert\r\nState: HY000\r\nNative error: 1 (0x1)",
              certs::SqlErrorText("no such table: Cert\n", "HY000", 1));
    EXPECT_EQ("", certs::SqlErrorText("", "HY000", 1));
    EXPECT_EQ("", certs::SqlErrorText("\n", "HY000", 1));
}

TEST(Renderers, TimestampsFollowTheLocale) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const std::uint32_t afternoon = 1767106800;  // 2025-12-30 15:00:00 UTC
    certs::LocaleFormat format;
    EXPECT_EQ("12/30/2025 15:00:00", certs::Timestamp(afternoon, format));
    format.order = certs::LocaleFormat::kDayMonthYear;
    format.date_separator = ".";
    format.hours24 = false;
    EXPECT_EQ("30.12.2025 03:00:00 pm", certs::Timestamp(afternoon, format));
    EXPECT_EQ("30.12.2025 12:00:00 pm", certs::Timestamp(afternoon - 3 * 3600, format));
    EXPECT_EQ("31.12.2025 00:00:00 am", certs::Timestamp(afternoon + 9 * 3600, format));
    format.order = certs::LocaleFormat::kYearMonthDay;
    format.date_separator = "-";
    EXPECT_EQ("2025-12-30 03:00:00 pm", certs::Timestamp(afternoon, format));
    EXPECT_EQ("", certs::Timestamp(0, format));

    // The C locale writes month, day, year with "/" and a 24-hour day.
    std::setlocale(LC_ALL, "C");
    const certs::LocaleFormat c = certs::CurrentLocaleFormat();
    EXPECT_EQ(certs::LocaleFormat::kMonthDayYear, c.order);
    EXPECT_EQ("/", c.date_separator);
    EXPECT_EQ(":", c.time_separator);
    EXPECT_TRUE(c.hours24);
}

}  // namespace
