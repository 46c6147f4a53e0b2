#include "config/set_file_options.h"

#include "port/serial_port.h"
#include "runtime/fatal.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {

SetFileLoadFunction& SetFileLoad() {
    static SetFileLoadFunction load = nullptr;
    return load;
}

std::int32_t SwitchPos(char letter) {
    const auto& g = G();
    if (g.SwitchChar.empty()) return 0;
    // A switch starts only at the front of the text or after a blank, so that a path holding the
    // switch character is not taken apart.
    const Str pattern = g.SwitchChar + letter;
    for (std::size_t at = g.CommandText.find(pattern); at != Str::npos;
         at = g.CommandText.find(pattern, at + 1)) {
        if (at == 0 || g.CommandText[at - 1] == ' ') return static_cast<std::int32_t>(at) + 1;
    }
    return 0;
}

void SwitchArgument(Str& value, char letter) {
    const auto& g = G();
    const std::int32_t p = SwitchPos(letter);
    if (p == 0) return;
    const Str extension = StrRight(value, 4);
    Str typed;
    RtCommandText(typed);
    Str raw = StrMidFrom(typed, p + 2);
    for (std::size_t at = raw.find(g.SwitchChar); at != Str::npos;
         at = raw.find(g.SwitchChar, at + 1)) {
        if (at > 0 && raw[at - 1] == ' ') {
            raw.resize(at);
            break;
        }
    }
    value = StrRTrim(StrLTrim(raw));
    if (!value.empty() && static_cast<unsigned char>(value.back()) < 32) value.pop_back();
    if (letter != 'G') value = value.substr(0, value.find(' '));
    if (value.find('.') == Str::npos && !extension.empty()) value += extension;
}

void FileOpenChecked(Str& name, std::int32_t& mode, std::int32_t& fileNumber,
                     std::int32_t& status) {
    if (mode == -1) {
        Str probe = name + G().PathSeparator + MsgText(537);
        std::int32_t appendMode = kOpenAppend, probeNumber = 0, probeStatus = 0;
        FileOpen(probe, appendMode, probeNumber, probeStatus);
        if (probeStatus == 0) {
            FileClose(probeNumber);
            FileKill(probe.c_str());
            status = 0;
        } else {
            FileMakeDir(name.c_str());
            status = ErrTakeFlag();
        }
        fileNumber = probeNumber;
        return;
    }
    FileCheckExists(name, status);
    if (status != 0) return;
    std::int32_t openMode = mode;
    FileOpen(name, openMode, fileNumber, status);
    if (status == 0 && mode == kOpenRead && FileLof(fileNumber) == 0) status = -1;
}

void PortSpecSelect(Str& spec, std::int32_t& portCounter, std::int32_t& slot,
                    std::int32_t& otherSlot, std::int32_t& loadMode) {
    (void)loadMode;
    if (StrUpper(StrLeft(spec, 3)) == "COM") spec.erase(0, 3);
    const bool namesPort =
        spec.size() >= 2 || (spec.size() == 1 && static_cast<unsigned char>(spec[0]) > '0');
    if (!namesPort) {
        slot = 0;
        otherSlot = 0;
        return;
    }
    if (portCounter < 0 || portCounter >= kMaxComPortIndex)
        SetFileConfigurationError(G().CurrentSetFileName, spec);
    ++portCounter;
    ComSelectPort(portCounter);
    slot = portCounter;
    otherSlot = portCounter;
    Str unused;
    std::int32_t status = 0;
    ComParseSettings(spec, unused, status);
}

void SetFileConfigurationError(const Str& setFileName, const Str& value) {
    G().RtMessageText = MsgText(146) + " " + value + ": " + setFileName;
    RtFatalError(0);
    throw EngineFatalEnd{0};  // RtFatalError does not return for an application error
}

}  // namespace zov
