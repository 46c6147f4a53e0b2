// Batch files from outside: the input is a batch file "Front~12.TRX", opened and loaded with its
// totals; a loaded one has its first transaction updated, its second voided and its third
// deleted, is compacted and loaded again, and its totals must then be those of its records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "hub_harness.h"
#include "setup/batch.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orlen;
    const std::string folder = fuzz::Transact();
    fuzz::Write(folder + "/Front~12.TRX", {reinterpret_cast<const char*>(data), size});
    if (fuzz::Start()) {
        CBatch batch(FirstWorkStation(), nullptr);
        Byte name[16];
        CStrToPStr("Front~12.TRX", name);
        if (batch.OpenByName(name, folder.c_str(), nullptr)) {
            CTransaction* t = batch.FirstTransaction();
            if (t != nullptr) {
                t->SetAmount(txn::kTip, 1.25);
                batch.UpdateTransaction(t);
                t = batch.NextTransaction(t);
            }
            if (t != nullptr) {
                batch.VoidTransaction(t);
                t = batch.NextTransaction(t);
            }
            if (t != nullptr) batch.DeleteTransaction(t);
            Byte totals[kBatchRecordSize];
            std::memcpy(totals, batch.record, sizeof totals);
            batch.CompactAndReplace();
            batch.CloseFile();
            CBatch again(FirstWorkStation(), nullptr);
            if (again.OpenByName(name, folder.c_str(), nullptr) &&
                PairCount(again.record, kBatchAllItems) != PairCount(totals, kBatchAllItems))
                std::abort();
        }
    }
    fuzz::Stop();
    return 0;
}
