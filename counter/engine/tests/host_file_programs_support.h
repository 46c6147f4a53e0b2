#pragma once
// Programs "B" and "L" run against a scripted host-message step: each exchange records what was
// handed over and answers with the next scripted reply.
#include <deque>
#include <string>
#include <vector>

#include "files_test_support.h"
#include "program/batch_transfer.h"
#include "program/settings_download.h"
#include "runtime/str_runtime.h"

namespace zov::testing {

struct ScriptedReply {
    std::string text;
    std::int32_t linkUp = -1;
};

struct SentMessage {
    std::int32_t kind = 0;
    std::string text, head;
};

struct ScriptedHost {
    std::deque<ScriptedReply> replies;
    std::vector<SentMessage> sent;
    std::int32_t hangUps = 0;

    // One exchange of the host-message step: entry "E" hangs up; any other sends SendText and
    // leaves the next reply (none: silence) in the host reply.
    void Exchange() {
        auto& g = G();
        if (g.ChainSubCode == 'E') {
            ++hangUps;
            return;
        }
        sent.push_back(
            {g.MessageKind, StrLeft(g.SendText, g.OutgoingLength), g.SettlementHeaderText});
        g.SendText.clear();
        g.OutgoingLength = 0;
        ScriptedReply r;
        if (!replies.empty()) {
            r = replies.front();
            replies.pop_front();
        }
        g.ExtensionValue3 = r.text;
        g.ExtensionValue3Length = static_cast<std::int32_t>(r.text.size());
        g.HostLinkUp = r.linkUp;
    }

    // Runs the chain's "B", "L" and "C" steps in turn; the first other step stops the run and
    // stays on the chain.
    void Run(const std::string& chain) {
        auto& g = G();
        g.ProgramChain = chain;
        for (int guard = 0; guard < 1000 && g.ProgramChain.size() >= 2; ++guard) {
            const char letter = g.ProgramChain[0];
            if (letter != 'B' && letter != 'L' && letter != 'C') return;
            g.ChainSubCode = static_cast<unsigned char>(g.ProgramChain[1]);
            g.ProgramChain.erase(0, 2);
            if (letter == 'B')
                HostSettingsDownload();
            else if (letter == 'L')
                BatchFileTransfer();
            else
                Exchange();
        }
    }
};

}  // namespace zov::testing
