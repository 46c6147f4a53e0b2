// A merchant's day on one line: sale after sale of the sample installation, each its own call on
// COM1 to the simulated modem and processor host on a pseudo-terminal, in one engine load and
// the next, whichever side hangs up each call.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hostsim/processor_host.h"
#include "interface/request_entry.h"
#include "sample_host_test.h"

namespace zov::testing {
namespace {

namespace sim = zov::hostsim;

// How one call goes.
enum class Call { kCallerHangsUp, kHostHangsUp, kBusy, kCarrierLost };

struct SalesInARow : SampleHostTest {
    // Dials in this order; the last call repeats.
    void StartCalls(const std::vector<Call>& calls) {
        sim::ModemScript modem;
        const auto connect = sim::DialOutcome::Connect("2400");
        for (Call call : calls) {
            switch (call) {
                case Call::kCallerHangsUp:
                    modem.OnOtherDial(connect, sim::ProcessorHostScript());
                    break;
                case Call::kHostHangsUp:
                    modem.OnOtherDial(connect, sim::ProcessorHostScript({}, sim::CallEnd::kHost));
                    break;
                case Call::kBusy:
                    modem.OnOtherDial(sim::DialOutcome::Busy());
                    break;
                case Call::kCarrierLost:
                    modem.OnOtherDial(connect,
                                      sim::ProcessorHostScript({}, sim::CallEnd::kLostCarrier));
                    break;
            }
        }
        Start(std::move(modem));
    }
    // Sale n: two cards in turn, an amount of n.00, so that every record is told apart.
    static std::string Sale(int n) {
        const char* card = n % 2 ? "4111111111111111" : "5500000000000004";
        return "\"C1\",\"" + std::string(card) + "\",\"1227\",\"" + std::to_string(n) + ".00\"";
    }
    // The engine unloaded and loaded again, as a caller that ends and starts anew; the
    // installation's files stay.
    static void Reload() {
        LibraryDetach();
        ResetEngineGlobals();
        LibraryAttach();
    }
    // The data file's lines after its day stamp.
    std::vector<std::string> Records() const {
        std::vector<std::string> lines;
        const std::string text = Read("VANDRELC.000");
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find("\r\n", start);
            lines.push_back(text.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 2;
        }
        if (!lines.empty()) lines.erase(lines.begin());
        return lines;
    }
    // Sale n is recorded at records[2 * (item - 1)] with its answer line and item number.
    static void ExpectRecorded(const std::vector<std::string>& records, int n, int item) {
        SCOPED_TRACE("sale " + std::to_string(n));
        const std::size_t at = 2 * static_cast<std::size_t>(item - 1);
        ASSERT_LT(at + 1, records.size());
        std::string sale = Sale(n);
        sale.replace(sale.find("\"1227\""), 6, "\"2712\"");
        EXPECT_EQ(0u, records[at].find(sale + ",")) << records[at];
        char answer[64];
        std::snprintf(answer, sizeof answer, "\"AUTHORIZATION 00123456\",\"A%d00\",\"\",\"%06d\"",
                      n, item);
        EXPECT_NE(std::string::npos, records[at + 1].find(answer)) << records[at + 1];
    }
};

// Every kind of hang-up, and the next call after it, in one load and the next. (The request
// driver's run test makes 50 sales in one load as a separate process.)
TEST_F(SalesInARow, EveryCallAfterAnyHangUpIsApprovedInOneLoadAndTheNext) {
    struct Step {
        Call call;
        const char* answer;
    };
    const std::vector<std::vector<Step>> loads = {
        {{Call::kCallerHangsUp, "Y123456"},
         {Call::kCallerHangsUp, "Y123456"},
         {Call::kHostHangsUp, "Y123456"},
         {Call::kHostHangsUp, "Y123456"},
         // The engine hangs up a busy number with its modem escape and "ATH".
         {Call::kBusy, "NNO ANSWER"},
         {Call::kCallerHangsUp, "Y123456"},
         // The carrier goes in the middle of a call.
         {Call::kCarrierLost, "NNO ANSWER"},
         {Call::kHostHangsUp, "Y123456"}},
        {{Call::kHostHangsUp, "Y123456"},
         {Call::kCarrierLost, "NNO ANSWER"},
         {Call::kCallerHangsUp, "Y123456"},
         {Call::kBusy, "NNO ANSWER"},
         {Call::kHostHangsUp, "Y123456"},
         {Call::kCallerHangsUp, "Y123456"}},
    };
    std::vector<Call> calls;
    for (const auto& load : loads)
        for (const Step& step : load) calls.push_back(step.call);
    StartCalls(calls);

    int n = 0, item = 0, hosts = 0;
    std::vector<std::pair<int, int>> approved;  // sale, item
    for (std::size_t l = 0; l < loads.size(); ++l) {
        SCOPED_TRACE("load " + std::to_string(l + 1));
        if (l > 0) Reload();
        Answer("I1");
        for (const Step& step : loads[l]) {
            ++n;
            ASSERT_EQ(step.answer, Answer(Sale(n))) << "sale " << n << "\n"
                                                    << simulator.log().Render();
            if (step.call != Call::kBusy) ++hosts;
            if (std::string(step.answer) == "Y123456") approved.emplace_back(n, ++item);
        }
    }
    const auto records = Records();
    ASSERT_EQ(2 * approved.size(), records.size());
    for (const auto& [sale, number] : approved) ExpectRecorded(records, sale, number);

    EXPECT_EQ("", simulator.failure());
    EXPECT_EQ(hosts, simulator.hosts_ended());
    EXPECT_TRUE(simulator.log().HasEvent("command ATH"));
}

}  // namespace
}  // namespace zov::testing
