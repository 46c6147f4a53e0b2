// Batch indexes from outside: after a 16-bit length, the input is that much of "BATCHES.BDI" and
// then a batch file "Front~12.TRX"; the index is opened with
// its folder scan (renamed files followed, unknown ones adopted, missing ones marked deleted,
// the index compacted), then the engine opens it as at start-up, re-opens the stations'
// batches, finds, marks deleted and compacts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "batch/batch_list.h"
#include "batch/open_batches.h"
#include "hub_harness.h"
#include "setup/batch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orlen;
    const std::string folder = fuzz::Transact();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = size < 2 ? 0 : std::size_t(data[0] | data[1] << 8);
    const std::string index = size < 2 ? "" : input.substr(2, split);
    const std::string file = size <= 2 + split ? "" : input.substr(2 + split);
    fuzz::Write(folder + "/BATCHES.BDI", index);
    if (!file.empty()) fuzz::Write(folder + "/Front~12.TRX", file);
    if (fuzz::Start()) {
        if (CWorkStation* front = FirstWorkStation()) CStrToPStr("Front~12.TRX", front->batchName);
        if (OpenBatchIndex()) {
            ReopenStationBatches();
            if (CBatchList* list = BatchList()) {
                Byte name[16];
                CStrToPStr("front~12.trx", name);
                list->FindByName(name);
                if (CBatch* last = list->lastAdded) list->MarkDeleted(last);
                list->CompactIndex();
                list->Load();
            }
        }
    }
    fuzz::Stop();
    return 0;
}
