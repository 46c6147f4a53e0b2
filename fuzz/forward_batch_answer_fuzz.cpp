// A batch and a pipe check fed any processor answers: each input chunk is a length byte and
// that many bytes of response frame, taken by whatever message the posport holds next (a chunk
// of length 0xFF fails it instead). The batch state stays in its range, nothing is answered
// twice, and every message is returned to its owner alive.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "batch/pipe_check.h"
#include "registry/registry.h"
#include "win32/clock.h"

namespace {

struct Line : fwd::POSPORT {
    using POSPORT::POSPORT;
    void ReceiveTask() override {}
    void CheckTask() override {}
    void SendTask() override {}
    std::unique_ptr<fwd::CTransactionRecord> Take() {
        if (waiting_.empty()) return nullptr;
        auto r = std::move(waiting_.front());
        waiting_.pop_front();
        return r;
    }
};

void Once() {
    static bool done = false;
    if (done) return;
    done = true;
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-batch-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    registry::set_root(pattern);
    win32::clock::use_manual({2026, 12, 30, 10, 0, 0, 3});
    fwd::CServerConfiguration().EnsureDefaults();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Once();
    fwd::CServerConfiguration config;
    fwd::CSchedulerWnd scheduler;
    fwd::PosportContext posport_context{&config, &scheduler, fwd::kStartDevicesPauseMs, {}, {}};
    fwd::BatchContext context{&config, &scheduler, {}, {}, {}, {}};
    Line line(posport_context, 0);
    line.InitializePosport();
    fwd::CBatchManager manager(context);
    fwd::Batch* batch = manager.NewBatch();
    batch->SetStore(0, &line);
    batch->Open();
    fwd::CPosportCheck check(manager, &line);
    check.Begin();
    bool queued = false;
    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t length = data[pos++];
        auto record = line.Take();
        if (!record) {
            // Nothing held: move on in time, or hand the batch over to settle.
            if (!queued && batch->GetBatchState() == fwd::kBatchOpen) {
                manager.EnqueueSettlement(batch);
                queued = true;
            }
            win32::clock::advance_ms(30000);
            scheduler.Tick();
            continue;
        }
        if (length == 0xFF) {
            record->SetState(fwd::kStateNoResponse);
        } else {
            const std::size_t take = std::min(length, size - pos);
            const std::span<const std::uint8_t> frame(data + pos, take);
            pos += take;
            record->MatchResponse(frame);
            record->TakeResponse(frame);
        }
        fwd::RecordOwner* owner = record->GetOwner();
        if (!owner) std::abort();
        owner->ReturnTX(record.release());
        if (batch->GetBatchState() < 0 || batch->GetBatchState() > fwd::kBatchFailed) std::abort();
        if (check.GetStep() < 0 || check.GetStep() > 5) std::abort();
    }
    // Whatever is still held goes with its device; the manager lets every batch go.
    if (batch->GetBatchState() == fwd::kBatchSettled || batch->GetBatchState() == fwd::kBatchFailed)
        manager.ReleaseBatch(batch);
    return 0;
}
