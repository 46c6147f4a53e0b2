// The browser's and the log's renderers over arbitrary column bytes: the first byte picks the
// flags and the numbers, the rest is the value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "certs/renderers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool flag = data[0] & 1;
    long number = 0;
    std::memcpy(&number, data, size < sizeof number ? size : sizeof number);
    const certs::Bytes value(data + 1, size - 1);

    const std::string dump = certs::Dump(value);
    // 16 bytes a line: offset, 16 groups, two blanks, the characters and CR LF.
    const std::size_t lines = (value.size() + 15) / 16;
    if (dump.size() != lines * (10 + 48 + 2 + 2) + value.size()) std::abort();
    if (certs::Printable(value).size() != value.size()) std::abort();
    if (certs::Hex(value).size() != 2 * value.size()) std::abort();
    (void)certs::BytesCell(value, flag);
    (void)certs::TypedCell(data[0] >> 1, value, flag);
    (void)certs::DirectoryString(data[0] & 1 ? 30 : 19, value);
    (void)certs::NumberCell(number, flag);
    (void)certs::NumberDump(number);
    (void)certs::CertificateTypeNames(number);
    (void)certs::KeyUsageNames(number);
    (void)certs::StatusName(number);
    (void)certs::RequestTypeName(number);
    (void)certs::StatusCodeName(number);
    (void)certs::Timestamp(static_cast<std::uint32_t>(number), {});

    setkit::desk::ErrorReport report;
    report.transaction_type = static_cast<int>(number);
    report.severity = data[0];
    report.local_id.assign(value.begin(), value.end());
    setkit::desk::ErrorEntry entry;
    entry.code = static_cast<int>(number);
    entry.first.type = data[0] % 8;
    entry.first.number = number;
    entry.first.bytes = report.local_id;
    entry.second = entry.first;
    entry.second.null = flag;
    report.errors.push_back(entry);
    if (certs::ErrorNoticeText(report).rfind("*** S/PAY Error ***\r\n", 0) != 0) std::abort();
    return 0;
}
