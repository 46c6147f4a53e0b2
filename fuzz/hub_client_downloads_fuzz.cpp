// The hub's reply streams as the workstation's downloads read them: the batch list (five
// batches a page, asking for the next page as each ends) into the engine's batch list, and the
// merchant list into the chooser. A local listener plays the hub: it sends the stream in
// segments and closes. Input: a byte whose low bit picks the download and whose upper bits set
// the segment length, then the stream.
#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/engine_state.h"
#include "batch/batch_list.h"
#include "batch/open_batches.h"
#include "client_batch_list.h"
#include "link/hub_link.h"
#include "net/tcp_socket.h"
#include "net/ui_loop.h"
#include "plugin_builder/assembler.h"
#include "setup/workstation.h"
#include "shared/hub_socket.h"
#include "shared/plugin_file.h"

namespace {

using namespace orlen;

// The keyed batch parse template of the client's plug-in.
constexpr const char* kLayouts = R"(
.resource PpcK 2031 "Batch"
    Text 0 0 0 0x09
    Text 0 0 0 0x3D
    Text 0x0207 0 0 0x09
    Text 0 0 0 0x3D
    Text 0x021E 0 0 0x09
    Text 0 0 0 0x3D
    Text 0x0203 0 0 0x09
    End
.end
)";

class LocalHub : public HubSocketHost {
  public:
    std::uint16_t HubPort() override { return port; }
    std::uint16_t port = 0;
};

class QuietProgram : public ClientLinkHost {
  public:
    void ShowMessage(const std::string& text) override { shown += text.size(); }
    std::size_t shown = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 16384) return 0;
    static const std::string plugin = builder::Assemble(kLayouts).bytes;
    const bool merchants = (data[0] & 1) != 0;
    const std::size_t segment = std::size_t(data[0] >> 1) + 1;
    const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);

    ResetEngineState();
    E().engineMode = 2;
    PluginResources().LoadBytes(plugin);
    QuietProgram program;
    SetClientLinkHost(&program);
    LocalHub hub;
    SetHubSocketHost(&hub);
    auto* station = new CWorkStation;
    SetCurrentWorkStation(station);
    CBatchList list;
    SetBatchList(&list);

    net::UiLoop& loop = net::UiLoop::Main();
    net::TcpListener listener(loop);
    net::TcpSocket peer(loop);
    bool closed = false;
    listener.onAccept = [&] {
        if (listener.Accept(peer) != 0) return;
        for (std::size_t at = 0; at < stream.size(); at += segment)
            peer.Send(stream.data() + at, int(std::min(segment, stream.size() - at)));
        peer.Close();
        closed = true;
    };
    if (listener.Listen(0, true) == 0) {
        hub.port = listener.LocalPort();
        HubAddress address;
        address.address = htonl(INADDR_LOOPBACK);
        if (merchants) {
            CChooseMerchantDlg chooser("M0");
            chooser.OnInitDialog(address);
            loop.RunUntil([&] { return closed; }, 2000);
            loop.RunUntil([] { return false; }, 20);
        } else {
            auto* download = new CBatchListDownload(address);
            const CHubSocket::Id id = download->GetId();
            if (download->Start()) {
                loop.RunUntil([&] { return CHubSocket::FromId(id) == nullptr; }, 2000);
            } else {
                delete download;
            }
            if (CHubSocket* left = CHubSocket::FromId(id)) delete left;
        }
    }
    listener.Close();
    loop.RunUntil([] { return false; }, 10);

    SetBatchList(nullptr);
    list.Clear();
    SetCurrentWorkStation(nullptr);
    SetHubSocketHost(nullptr);
    SetClientLinkHost(nullptr);
    delete station;
    FreePluginResources();
    ResetEngineState();
    return 0;
}
