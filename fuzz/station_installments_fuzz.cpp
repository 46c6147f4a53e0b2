// The installment file as the station reads it: every row read back, its fields taken, its plan
// judged by the due rule and written out again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "harness.h"
#include "installments/installment_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file(zov::fuzz::Text(data, size));
    station::CInstallmentList list;
    station::ReadInstallmentRows(file, list);
    const win32::clock::LocalDateTime now{2026, 3, 31, 12, 0, 0, 2};
    for (int i = 0; i < list.Count(); ++i) {
        const std::string record = list.RecordOf(i);
        (void)station::IsInstallmentDue(record, now);
        (void)station::ReplaceInstallmentField(record, station::plan::kPaymentsMade, "1");
        (void)list.RecordInColumnOrder(i);
    }
    station::CInstallmentList again;
    station::ReadInstallmentRows(station::InstallmentFileBytes(list), again);
    if (again.Count() > list.Count()) __builtin_trap();
    return 0;
}
