// A record from the hub as the workstation reads it: the header test, the field splitter and
// the tokenizer, then the client's dispatch on a recording station whose batch keeps what it is
// given in memory. Input: the record, cut at 2048 bytes as the session socket cuts it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/engine_state.h"
#include "link/hub_link.h"
#include "plugin_builder/assembler.h"
#include "setup/batch.h"
#include "setup/workstation.h"
#include "shared/hub_record.h"
#include "shared/plugin_file.h"
#include "transaction/transaction.h"

namespace {

using namespace orlen;

// Keyed batch and transaction parse templates, as the tests use them.
constexpr const char* kLayouts = R"(
.resource PpcK 2031 "Batch"
    Text 0 0 0 0x09
    Text 0 0 0 0x3D
    Text 0x0207 0 0 0x09
    Text 0 0 0 0x3D
    Text 0x021E 0 0 0x09
    Text 0 0 0 0x3D
    Text 0x0203 0 0 0x09
    Text 0 0 0 0x3D
    Text 0x0204 0 0 0x09
    End
.end
.resource PpcK 2011 "Transaction"
    Text 0 0 0 0x09
    Text 0 0 0 0x3D
    Text 0x0828 0 0 0x09
    Text 0 0 0 0x3D
    Text 0x081E 0 0 0x09
    Text 0 0 0 0x3D
    Text 0x0801 0 0 0x09
    Text 0 0 0 0x3D
    Text 0x0803 0 0 0x09
    End
.end
)";

class MemoryBatch : public CBatch {
  public:
    using CBatch::CBatch;
    bool RewriteTransaction(CTransaction*) override { return true; }
    bool AppendTransaction(CTransaction* t) override {
        t->recordNumber = ++appended;
        return true;
    }
    bool Load() override { return true; }
    void CloseFile() override { ClearTransactions(); }
    std::int32_t appended = 0;
};

class RecordingProgram : public ClientLinkHost {
  public:
    void ShowMessage(const std::string& text) override { shown += text.size(); }
    std::size_t shown = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string plugin = builder::Assemble(kLayouts).bytes;
    if (size > kMaxRecordLength) size = kMaxRecordLength;
    const std::string_view record(reinterpret_cast<const char*>(data), size);

    HubHeader header;
    ReadHubHeader(record, header);
    SplitRecordFields(record);
    std::string copy(record);
    CRecordTokenizer tokens;
    for (char* field = tokens.Next(copy.data()); field; field = tokens.Next()) {
    }

    ResetEngineState();
    E().engineMode = 2;
    PluginResources().LoadBytes(plugin);
    RecordingProgram program;
    SetClientLinkHost(&program);
    auto* station = new CWorkStation;
    SetCurrentWorkStation(station);
    MemoryBatch batch(station, nullptr);
    station->SetCurrentBatch(&batch);

    CHubMessageHandler handler(nullptr, station);
    handler.Dispatch(data, size);
    // The same record twice: a transaction already there is not added again.
    CHubMessageHandler again(nullptr, station);
    again.Dispatch(data, size);

    station->SetCurrentBatch(nullptr);
    SetCurrentWorkStation(nullptr);
    SetClientLinkHost(nullptr);
    delete station;
    FreePluginResources();
    ResetEngineState();
    return 0;
}
