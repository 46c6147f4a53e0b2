// The upgrade's reader of record lines and its installment conversions, one line a record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "record_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= input.size()) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        const auto record = migrwiz::CRecordFile::ParseLine(input.substr(start, end - start));
        (void)migrwiz::CInstallmentFile::ConvertDos(record);
        (void)migrwiz::CInstallmentFile::ConvertOldWindows(record);
        (void)migrwiz::CRecordFile::QuotedLine(record);
        start = end + 1;
    }
    return 0;
}
