#pragma once
// A hub engine started on a Setup.orl of three entries (WS1 at 127.0.0.1 with the settle right,
// WS2 at 127.0.0.2 with batch lists and all transactions, the merchant account M1 they share),
// the sample plug-in with the hub's reply layouts, and the manual clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host.h"
#include "net/tcp_socket.h"
#include "net/ui_loop.h"
#include "server/hub_request.h"
#include "sockets/hub_sockets.h"
#include "tests/base_fixture.h"

namespace orlen::testing {

// The hub's reply layouts as a plug-in file: a transaction's status, response and approval
// (2011), a batch (2031), the end of a download (2032). A station's transaction is read with its
// TYPE and STAT as numbers when `readsTypeAndStatus`.
std::string HubReplyLayouts(bool readsTypeAndStatus = false);

struct HubHost : Host {
    CWorkStation* MakeWorkStation() override { return new CWorkStationLink; }
    // Hub log lines without their stamp; the port's own lines come without one.
    void AppendLogLine(const Byte* text) override {
        const std::string line = S(text);
        lines.push_back(line.size() > 15 && line[2] == '/' ? line.substr(15) : line);
    }
    bool Logged(const std::string& text) const;
    std::vector<std::string> lines;
};

// The rights of an entry: the services record's option bytes 101 to 104.
struct Rights {
    bool settle = false;
    bool batches = false;
    bool viewAll = false;
    bool switchMerchants = false;
};

class HubTest : public EngineTest {
  protected:
    // The plug-in files loaded, in order.
    virtual std::vector<std::string> Plugins() const;
    void SetUp() override;
    void TearDown() override;

    CWorkStationLink* Station(const char* name);
    void SetRights(const char* name, const Rights& rights);
    // What the Visa issuer says of returns: 1 they are authorized, 2 they are taken without a
    // call, 0 they are not taken.
    void SetReturnOption(Byte option);
    // The replies a request gets, dispatched as if from the entry's connection.
    std::vector<std::string> Ask(const std::string& record, const char* station = "WS1");
    // The replies of the response queue's answers.
    std::vector<std::string> AnswerQueued();
    // Runs the loop until there is a reply (those in `got` count), then the replies.
    std::vector<std::string> RunUntilAnswered(net::UiLoop& loop, std::vector<std::string> got);

    HubHost host;
    std::vector<std::string> replies;
};

}  // namespace orlen::testing
