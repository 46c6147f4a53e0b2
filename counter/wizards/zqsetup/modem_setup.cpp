#include "modem_setup.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "registry/registry.h"
#include "setup_strings.h"
#include "win32/clock.h"
#include "win32/file_names.h"
#include "win32/message_box.h"
#include "zovdll32.h"

namespace zqsetup {

bool LoadModemList(SetupData& data) {
    std::ifstream in(win32::map_file_name(data.dataDirectory + kModemFileName), std::ios::binary);
    if (!in) {
        win32::message_box({}, "Unable to open file:\nVANDRELL.mdm\n Configure modem manually...",
                           "ZQSETUP", win32::kMbOk | win32::kMbIconWarning);
        return false;
    }
    std::stringstream all;
    all << in.rdbuf();
    for (const auto& line : SplitLines(all.str())) {
        const auto v = SplitQuotedLine(line);
        if (v.empty() || v[0].size() <= 3) continue;
        data.modemNames.push_back(v[0]);
        data.modemInits.push_back(v.size() > 1 ? v[1] : std::string());
    }
    return true;
}

std::string BuildDialSuffix(const std::string& initString, const std::string& prefix,
                            const std::string* listInitString) {
    const std::string dial = "~ATDT";
    const std::size_t at = initString.find(dial);
    if (at != std::string::npos) return initString.substr(0, at + dial.size()) + prefix;
    if (listInitString) return *listInitString + prefix;
    return initString;
}

namespace {

constexpr std::int64_t kReplyWindowMs = 2000;
constexpr std::int64_t kPollMs = 50;
constexpr std::size_t kReplyLimit = 200;

const char* const kPortSettings[] = {"xx!1016", "xx!760", "xx!1000", "xx!744"};

bool Holds(const std::string& reply, const char* text) {
    return reply.find(text) != std::string::npos;
}

void Write(const std::string& text) {
    std::uint32_t written = 0;
    ComWriteFile(text.data(), static_cast<std::uint32_t>(text.size()), &written);
}

// Reads what has arrived, up to count bytes.
std::string ReadUpTo(std::size_t count) {
    std::string reply;
    while (reply.size() < count) {
        char buffer[64];
        std::uint32_t got = 0;
        const std::size_t want = std::min(sizeof buffer, count - reply.size());
        if (!ComReadFile(buffer, static_cast<std::uint32_t>(want), &got) || got == 0) break;
        reply.append(buffer, got);
    }
    return reply;
}

// Whether the port answers "AT" within the reply window.
bool AnswersAt() {
    Write("AT\r");
    const std::int64_t start = win32::clock::elapsed_ms();
    std::string reply;
    while (reply.size() < kReplyLimit) {
        char c = 0;
        std::uint32_t got = 0;
        if (ComReadFile(&c, 1, &got) && got == 1) {
            reply += c;
            if (Holds(reply, "OK\r") || Holds(reply, "0\r")) return true;
            continue;
        }
        if (win32::clock::elapsed_ms() - start >= kReplyWindowMs) break;
        win32::clock::sleep_ms(kPollMs);
    }
    return false;
}

std::string BuildInitString(const std::string& current) {
    std::string built;
    bool anyNew = false;
    for (const auto& command : SetupStringList(118)) {
        std::string taken;
        if (ProbeModemCommand(command))
            taken = command;
        else if (command == "&Q6" && ProbeModemCommand("&Q0"))
            taken = "&Q0";
        if (taken.empty()) continue;
        built += taken;
        if (!Holds(current, taken.c_str())) anyNew = true;
    }
    if (!anyNew || !ProbeModemCommand(built)) {
        built.clear();
        for (const auto& command : SetupStringList(124))
            if (ProbeModemCommand(command)) built += command;
    }
    return "AT" + built + (ProbeModemCommand("~AT") ? "~ATDT" : "ATDT");
}

}  // namespace

std::string FindRegistryModem(char portDigit) {
    const std::string port = std::string("COM") + portDigit;
    for (const auto& sub : registry::subkeys(registry::Hive::LocalMachine, kModemRegistryKey)) {
        const std::string key = std::string(kModemRegistryKey) + "\\" + sub;
        const auto attached =
            registry::read_string(registry::Hive::LocalMachine, key, "AttachedTo");
        if (!attached || *attached != port) continue;
        return registry::read_string(registry::Hive::LocalMachine, key, "Model")
            .value_or("Modem not found");
    }
    return {};
}

bool ProbeModemCommand(const std::string& command) {
    const std::string text =
        (command.find("AT") == std::string::npos ? "AT" : "") + command + "E1V1\r";
    ComFlushBuffer();
    Write(text);
    win32::clock::sleep_ms(kReplyWindowMs);
    const std::string reply = ReadUpTo(text.size() + 8);
    return Holds(reply, "OK") || Holds(reply, "0\r");
}

int DetectModem(SetupData& data, std::vector<std::string>& list) {
    for (std::int32_t port = 1; port <= 4; ++port) {
        std::int32_t slot = port, baud = 1200, status = 0;
        ComSetActivePort(&slot);
        ComOpen(&slot, &baud, "N", &status, kPortSettings[port - 1]);
        if (status != 0) continue;
        if (!AnswersAt()) {
            ComClose();
            continue;
        }
        const char digit = static_cast<char>('0' + port);
        const std::string model = FindRegistryModem(digit);
        const std::string question =
            std::string("Modem found on COM") + digit + ".\nUse this modem?" + "\n \n" + model;
        if (win32::message_box({}, question, SetupString(111),
                               win32::kMbYesNo | win32::kMbIconQuestion) != win32::kIdYes) {
            ComClose();
            continue;
        }
        data.SetFieldText(10, 0, std::string(1, digit), true);
        for (std::size_t i = 0; i < data.modemNames.size(); ++i) {
            if (data.modemNames[i] != model) continue;
            ComClose();
            data.SetFieldText(10, 1, data.modemInits[i], true);
            return static_cast<int>(i);
        }
        win32::message_box({}, SetupString(125), SetupString(111),
                           win32::kMbOk | win32::kMbIconInformation);
        data.SetFieldText(10, 1, BuildInitString(data.GetFieldText(10, 1).value_or("")), true);
        ComClose();
        const std::string entry = SetupString(4005) + ":  " + model;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].rfind(entry, 0) == 0) return static_cast<int>(i);
        list.push_back(entry);
        return static_cast<int>(list.size() - 1);
    }
    win32::message_box({}, SetupString(121), SetupString(111),
                       win32::kMbOk | win32::kMbIconWarning);
    return -1;
}

}  // namespace zqsetup
