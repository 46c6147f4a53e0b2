// WorkStations records from outside: the input is the record ('Opts' 2) of a fresh Setup.orl;
// its stations are loaded with their records, their named batches re-opened from an empty
// transactions folder, each station's batch ensured (created when it has none), and the record
// saved again.
#include <cstddef>
#include <cstdint>

#include "batch/open_batches.h"
#include "hub_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orlen;
    fuzz::Transact();
    {
        ResetEngineState();
        E().programFolder = fuzz::Folder();
        if (SetupFile().Open(SetupFilePath()) == 0) PutWorkStationsRecord(data, std::int32_t(size));
        SetupFile().Close();
    }
    if (fuzz::Start() && OpenBatchIndex()) {
        ReopenStationBatches();
        int ensured = 0;
        for (CWorkStation* s = FirstWorkStation(); s != nullptr && ensured < 4;
             s = NextWorkStation(s), ++ensured)
            s->TakeBatch();
        SaveWorkStations();
    }
    fuzz::Stop();
    return 0;
}
