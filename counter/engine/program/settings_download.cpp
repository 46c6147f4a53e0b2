#include "program/settings_download.h"

#include <memory>

#include "hostmsg/classify.h"
#include "hostmsg/slot_settings.h"
#include "record/field_values.h"
#include "runtime/engine_globals.h"
#include "runtime/str_runtime.h"

namespace zov {

struct SettingsDownloadState {
    std::int32_t savedLineMode = 0;
};

namespace {

constexpr std::int32_t kSlots = 12;

SettingsDownloadState& State() {
    auto& g = G();
    if (!g.SettingsDownloadModule)
        g.SettingsDownloadModule = std::make_shared<SettingsDownloadState>();
    return *g.SettingsDownloadModule;
}

void Queue(const char* steps) { G().ProgramChain = steps + G().ProgramChain; }

// A value that would break the set file's quoted fields or lines is not stored.
bool Storable(const Str& value) {
    for (char c : value)
        if (c == '"' || static_cast<unsigned char>(c) < 32) return false;
    return true;
}

bool FirstIsQ(std::int32_t slot) {
    return G().AuthProcessorLetters[static_cast<std::size_t>(slot)] == 'Q';
}
bool SecondIsQ(std::int32_t slot) {
    return G().SettleProcessorLetters[static_cast<std::size_t>(slot)] == 'Q';
}

// Stores go through the work text, which the request's code must survive.
template <typename Store>
void ThroughWorkText(const Str& value, Store store) {
    auto& g = G();
    const Str kept = g.WorkString;
    g.WorkString = value;
    store();
    g.WorkString = kept;
}

// A store of the slot's table 0 (first letter "Q") and table 1 (second letter "Q").
template <typename Store>
void StoreForQTables(const Str& value, Store store) {
    for (std::int32_t slot = 0; slot < kSlots; ++slot) {
        if (FirstIsQ(slot)) ThroughWorkText(value, [&] { store(slot, 0); });
        if (SecondIsQ(slot)) ThroughWorkText(value, [&] { store(slot, 1); });
    }
}

void StoreTable2(std::int32_t slot, const Str& value) {
    ThroughWorkText(value, [slot] { StrStore5x12(-2, slot); });
}

// Applies one command; false when it ends the download ("$" with "ERROR DLL").
bool Apply(char command, const Str& body) {
    auto& g = G();
    switch (command) {
        case '!':
            if (StrLeft(body, 1) == "1" && StrLen(body) >= 2) {
                const Str value = StrMid(body, 2, StrLen(body) - 2);
                if (Storable(value))
                    StoreForQTables(value, [](std::int32_t s, std::int32_t t) {
                        StrStore3x2B(-(s + 1), t, 0);
                    });
            }
            break;
        case ';': {
            if (StrLen(body) < 4) break;
            const char speed = body[3];
            const char* value = speed == '0'   ? "300"
                                : speed == '1' ? "1200"
                                : speed == '2' ? "2400"
                                               : nullptr;
            if (value)
                StoreForQTables(
                    value, [](std::int32_t s, std::int32_t t) { IntStore3x4(-(s + 1), t, 0); });
            break;
        }
        case '/':
            if (Storable(body))
                StoreForQTables("Q" + body, [](std::int32_t s, std::int32_t t) {
                    StrStore3x2A(-(s + 1), t, 0);
                });
            break;
        case '%': {
            if (!Storable(body)) break;
            Str part = StrLeft(body, 16);
            part.resize(16, '0');
            for (std::int32_t slot = 0; slot < kSlots; ++slot) {
                if (!FirstIsQ(slot)) continue;
                Str value = StrStore5x12(2, slot);
                StrMidAssign(value, 7, 16, part);
                StoreTable2(slot, value);
            }
            break;
        }
        case '<': {
            if (!Storable(body)) break;
            Str part = StrLeft(body, 6);
            part.resize(6, '1');
            for (std::int32_t slot = 0; slot < kSlots; ++slot)
                if (FirstIsQ(slot)) StoreTable2(slot, part + StrMidFrom(StrStore5x12(2, slot), 7));
            break;
        }
        case '$':
            if (StrFindText(body, "ERROR DLL") != 0) {
                g.ExtensionValue3 = body;
                g.ExtensionValue3Length = StrLen(body);
                g.HostLinkUp = 0;
                return false;
            }
            break;
        default:  // "#" comments and unknown commands
            break;
    }
    return true;
}

void EndDownload() {
    G().StepChainFlag = State().savedLineMode;
    Queue("CE");
}

}  // namespace

void HostSettingsDownload() {
    auto& g = G();
    SettingsDownloadState& s = State();
    if (g.ChainSubCode != 'Q') {
        s.savedLineMode = g.StepChainFlag;
        g.StepChainFlag = -1;
        g.SendText = " ?" + StrMidFrom(StrStore5x12(4, g.CardTypeSlot), 2) + "P";
        g.OutgoingLength = StrLen(g.SendText);
        g.SettlementHeaderText.clear();
        g.MessageKind = 0;
        Queue("C BQ");
        return;
    }

    std::int32_t status = -1;
    CheckSpecialReply(status);
    if (status != 0 || g.HostLinkUp == 0) {
        g.HostLinkUp = 0;
        EndDownload();
        return;
    }
    const Str reply = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    Str commands = StrMidFrom(reply, 2);
    while (!commands.empty()) {
        const char command = commands[0];
        std::int32_t end = StrFindText(commands, "~");
        if (end == 0) end = StrLen(commands);
        const Str body = StrMid(commands, 2, end - 2);
        commands = StrMidFrom(commands, end + 1);
        if (!Apply(command, body)) {
            EndDownload();
            return;
        }
    }
    g.SendText.clear();
    g.OutgoingLength = 0;
    if (StrRight(reply, 1) != "*") {
        Queue("C BQ");
        return;
    }
    SaveSlotSettings();
    EndDownload();
}

}  // namespace zov
