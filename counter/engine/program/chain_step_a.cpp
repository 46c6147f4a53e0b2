#include "program/chain_step_a.h"

#include "devices/customer_device.h"
#include "hostmsg/host_message_step.h"
#include "hostmsg/interface_files.h"
#include "hostmsg/receipt.h"
#include "hostmsg/slot_settings.h"
#include "hostmsg/transaction_snapshots.h"
#include "record/field_values.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace {

constexpr char kFieldSep = kFieldSeparator;

constexpr std::int32_t kKeptLength = 16;

ChainProgramAServices Defaults() {
    ChainProgramAServices s;
    s.heldRecordKeep = [](std::int32_t& flag, std::int32_t& first, std::int32_t& second) {
        SaveRestoreContext(flag, first, second);
    };
    s.stationRequestExchange = [](std::int32_t& status, std::int32_t& result) {
        ExchangeThroughInterfaceFiles(status, result);
    };
    s.hostTransaction = [](std::int32_t& status, std::int32_t& result) {
        HostMessageStep(status, result);
    };
    s.buildReceipt = [](Str& total, Str& second, Str& kind) { BuildReceipt(total, second, kind); };
    s.setFileWrite = [] { SaveSlotSettings(); };
    s.deviceSession = [](Str& text, std::int32_t& mode, std::int32_t& port) {
        CustomerDevice(mode, port, text);
    };
    return s;
}

ChainProgramAServices& Services() {
    static ChainProgramAServices services = Defaults();
    return services;
}

// The piece before the n-th separator, or the last piece before a separator when there are
// fewer; empty when there is no separator.
Str PieceBeforeSeparator(const Str& reply, std::int32_t n) {
    Str last;
    std::size_t start = 0;
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::size_t sep = reply.find(kFieldSep, start);
        if (sep == Str::npos) break;
        last = reply.substr(start, sep - start);
        start = sep + 1;
    }
    return last;
}

}  // namespace

ChainProgramAServices& ChainProgramAServicesInUse() { return Services(); }

void ResetChainProgramAServices() { Services() = Defaults(); }

Str ChainAReplyValue(const Str& processorLetter, const Str& reply) {
    if (processorLetter == "o") {
        const std::size_t at = reply.find(Str(1, kFieldSep) + "M");
        if (at == Str::npos) return "";
        Str v = reply.substr(at + 2, kKeptLength);
        if (StrLen(v) < kKeptLength || v.find(kFieldSep) != Str::npos) return "";
        return v;
    }
    if (processorLetter == "u") return PieceBeforeSeparator(reply, 4);
    if (processorLetter == "g" && G().FormKindD != 0) return PieceBeforeSeparator(reply, 11);
    return "";
}

void ChainProgramA() {
    auto& g = G();
    auto& services = Services();
    std::int32_t status = g.ReplyStatusWord;
    const char sub = static_cast<char>(g.ChainSubCode);

    bool skipToEnd = false;
    if (sub == 'S' || sub == 'Q') {
        std::int32_t flag = 1, value = 0;
        services.heldRecordKeep(flag, status, value);
        g.MenuSettleFlag = 0;
        if (sub == 'S') g.EntryScreenFlag = -1;
    } else {
        std::int32_t result = 0;
        if (g.StationMode != 0)
            services.stationRequestExchange(status, result);
        else
            services.hostTransaction(status, result);
        if (result == 1) return;
        if (result == -1) skipToEnd = true;
        if (!skipToEnd) {
            if ((StrLen(g.ExtensionValue5) > 20 || g.DeviceType != -1) && g.HostModeFlag == 0 &&
                g.FormKindC != 0 && status != 0) {
                g.ExtensionValue5 = StrLeft(g.YesLetter, 1);
                Str a, b;
                services.buildReceipt(a, b, g.ExtensionValue4);
                if (g.DeviceType == 4 || g.DeviceType == 0 || g.DeviceType == 2) {
                    Str text;
                    std::int32_t mode = 4, port = 0;
                    services.deviceSession(text, mode, port);
                }
            } else {
                g.ExtensionValue5.clear();
            }
        }
    }

    if (!skipToEnd) {
        const Str reply = g.ProcessorLetter == "o"
                              ? g.ExtensionValue3
                              : StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
        g.ChainAKeptValue = ChainAReplyValue(g.ProcessorLetter, reply);
        if (StrLen(g.ChainAKeptValue) == kKeptLength) {
            const Str saved = g.WorkString;
            Str text = StrStore5x12(2, g.CardTypeSlot);
            if (StrMid(text, 11, kKeptLength) != g.ChainAKeptValue) {
                if (StrLen(text) < 26) text.resize(26, ' ');
                StrMidAssign(text, 11, kKeptLength, g.ChainAKeptValue);
                g.WorkString = text;
                StrStore5x12(-2, g.CardTypeSlot);
                services.setFileWrite();
            }
            g.WorkString = saved;
        }
    }
    g.ReplyStatusWord = status;
}

}  // namespace zov
