// The DDE service's callback as other programs reach it, in the client's build (on the engine,
// for a station with the plug-in's transaction layouts) and the hub's (a message server that
// replies at once). Input: a byte (bit 0 the build, bits 1-2 the transaction type, bit 3 a
// format other than text), a 20-byte conversation context, then the topic, a zero byte and the
// item (the request text).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "base/engine_state.h"
#include "dde/dde.h"
#include "dde_request.h"
#include "net/ui_loop.h"
#include "plugin_builder/assembler.h"
#include "setup/workstation.h"
#include "shared/hub_dde_server.h"
#include "shared/plugin_file.h"

namespace {

using namespace orlen;

constexpr const char* kLayouts = R"(
.resource PckT 1 "Types"
    Code 1 "NA"
    Code 3 "RC"
    Code 4 "VD"
.end
.resource PpcK 2011 "Transaction"
    Text 0 13
    Text 0 5
    Table 0x080C 1 0 0x89
    Text 0 5
    Text 0x0801 0 0 0x09
    Text 0 5
    Text 0x0802 0 0 0x09
    Text 0 5
    Text 0x0803 0 0 0x09
    Text 0 5
    Text 0x0828 0 0 0x09
    Text 0 5
    Text 0x080B 0 0 0x09
    End
.end
.resource PacK 2011 "Reply"
    Literal "KifaIT002011\tTYPE="
    Table 0x080C 1
    Literal "\tPANN="
    Text 0x0801
    Literal "\tSEQN="
    Text 0x0828
    Literal "\x1E"
    End
.end
.resource PacK 1011 "Settle reply"
    Literal "KifaRS001011\x1E"
    End
.end
)";

class EchoMessages : public DdeMessageServer {
  public:
    int SendBatches(const std::shared_ptr<DdeHubRequest>& r) override { return Reply(r, 3); }
    int SendTransactions(const std::shared_ptr<DdeHubRequest>& r) override { return Reply(r, 1); }
    void Authorize(const std::shared_ptr<DdeHubRequest>& r) override { Reply(r, 1); }
    bool Store(const std::shared_ptr<DdeHubRequest>& r) override {
        return !r->text.empty() && (r->text[0] & 1) ? Reply(r, 1) == 0 : false;
    }
    void Settle(const std::shared_ptr<DdeHubRequest>& r) override { Reply(r, 1); }

  private:
    static int Reply(const std::shared_ptr<DdeHubRequest>& r, int times) {
        for (int n = 0; n < times && r->reply; ++n)
            r->reply(*r, r->text.data(), int(r->text.size()));
        return 0;
    }
};

// Removed at exit with what the servers left in it.
std::string folder;

struct Servers {
    Servers() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dde-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        std::atexit([] { std::filesystem::remove_all(folder); });
        // One name folder each: a name has one server.
        std::filesystem::create_directory(pattern + "/client");
        std::filesystem::create_directory(pattern + "/hub");
        dde::set_name_folder(pattern + "/client");
        client.Start();
        dde::set_name_folder(pattern + "/hub");
        hub.Start();
    }
    CClientDdeServer client{""};
    EchoMessages messages;
    CHubDdeServer hub{messages, ""};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 21 || size > 8192) return 0;
    static Servers* servers = new Servers;
    static const std::string plugin = builder::Assemble(kLayouts).bytes;
    const bool hubBuild = (data[0] & 1) != 0;
    static constexpr unsigned kTypes[] = {dde::kXtypRequest, dde::kXtypConnect, dde::kXtypPoke,
                                          dde::kXtypDisconnect};
    const unsigned type = kTypes[(data[0] >> 1) & 3];
    const unsigned format = (data[0] & 8) ? 13u : dde::kCfText;
    dde::ConvContext context;
    std::memcpy(&context.flags, data + 1, 4);
    std::memcpy(&context.country, data + 5, 4);
    std::memcpy(&context.codePage, data + 9, 4);
    std::memcpy(&context.language, data + 13, 4);
    std::memcpy(&context.security, data + 17, 4);
    CDdeServer::DdeAcceptsContext(&context);
    const std::string rest(reinterpret_cast<const char*>(data + 21), size - 21);
    const std::size_t zero = rest.find('\0');
    const std::string topic = rest.substr(0, zero);
    const std::string item = zero == std::string::npos ? std::string() : rest.substr(zero + 1);

    ResetEngineState();
    E().engineMode = 2;
    PluginResources().LoadBytes(plugin);
    auto* station = new CWorkStation;
    SetCurrentWorkStation(station);

    CDdeServer& server = hubBuild ? static_cast<CDdeServer&>(servers->hub) : servers->client;
    const std::uint32_t instance = server.Instance();
    const dde::Hsz topicHandle = dde::DdeCreateStringHandle(instance, topic);
    const dde::Hsz itemHandle = dde::DdeCreateStringHandle(instance, item);
    const dde::Hddedata answer = server.DdeServerCallback(
        type, format, 1, topicHandle, itemHandle, 0,
        type == dde::kXtypConnect ? reinterpret_cast<std::uintptr_t>(&context) : 0, 0);
    if (answer != 0 && answer != dde::kCbrBlock && type != dde::kXtypConnect)
        dde::DdeFreeDataHandle(answer);
    dde::DdeFreeStringHandle(instance, topicHandle);
    dde::DdeFreeStringHandle(instance, itemHandle);
    // A held authorization is taken again from the loop: its kept reply is then answered.
    if (answer == dde::kCbrBlock) {
        net::UiLoop::Main().Poll();
        const dde::Hsz again = dde::DdeCreateStringHandle(instance, topic);
        const dde::Hsz againItem = dde::DdeCreateStringHandle(instance, item);
        const dde::Hddedata kept =
            server.DdeServerCallback(type, format, 1, again, againItem, 0, 0, 0);
        if (kept != 0 && kept != dde::kCbrBlock) dde::DdeFreeDataHandle(kept);
        dde::DdeFreeStringHandle(instance, again);
        dde::DdeFreeStringHandle(instance, againItem);
    }
    server.DdeServerCallback(dde::kXtypDisconnect, 0, 1, 0, 0, 0, 0, 0);
    SetCurrentWorkStation(nullptr);
    delete station;
    ResetEngineState();
    return 0;
}
