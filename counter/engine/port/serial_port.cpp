#include "port/serial_port.h"

#include <cstdarg>
#include <cstdio>
#include <system_error>

#include "port/notify.h"
#include "runtime/engine_module.h"
#include "runtime/numbered_files.h"
#include "runtime/runtime_hooks.h"
#include "runtime/str_runtime.h"
#include "serial/port.h"
#include "serial/port_names.h"
#include "win32/last_error.h"
#include "win32/string_table.h"
#include "zovdll32.h"

namespace zov {

// The device behind a port handle. A handle whose port is not open is what a failed open leaves:
// the next closecom tries to close it and reports the failure.
struct EngineGlobals::ComDevice {
    serial::Port port;
};

namespace {

using ComPortEntry = EngineGlobals::ComPortEntry;

constexpr std::size_t kComBufferSize = 4096;

Str Format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string ResourceOr(unsigned id, const char* text) {
    return win32::load_string(kEngineModule, id).value_or(text);
}

// Port traces go to the communication trace only, through the status line the engine above the
// port layer puts in place.
void PortTrace(const Str& text) { hooks::ShowStatus(text); }

ComPortEntry& Active() {
    auto& state = G().ComPortState;
    return state.Ports[static_cast<std::size_t>(state.ActivePort)];
}

serial::Port* ActiveDevice() {
    auto& handle = Active().Handle;
    return handle ? &handle->port : nullptr;
}

// Opens the named device into the active port's handle; a failure leaves a handle that is not
// open. The old handle's device is released first, so that no descriptor is left behind.
std::error_code OpenActive(const Str& name) {
    auto& entry = Active();
    entry.DeviceName = name;
    entry.Handle.reset();
    entry.Handle = std::make_shared<EngineGlobals::ComDevice>();
    return entry.Handle->port.open(serial::device_path(name));
}

// One read of what has arrived, the look-ahead byte on its own first.
bool ReadActive(void* buffer, std::uint32_t count, std::uint32_t& got, std::error_code& error) {
    auto& entry = Active();
    got = 0;
    error.clear();
    if (entry.ByteWaiting && count > 0) {
        *static_cast<char*>(buffer) = entry.LookAheadByte;
        entry.ByteWaiting = 0;
        got = 1;
        return true;
    }
    serial::Port* port = ActiveDevice();
    if (!port) {
        error = std::make_error_code(std::errc::bad_file_descriptor);
        return false;
    }
    std::size_t n = 0;
    error = port->read(buffer, count, n);
    got = static_cast<std::uint32_t>(n);
    return !error;
}

// A device without character framing (a pseudo-terminal) keeps its own size and parity and
// takes the rest; the trace says what it did not take, and the line counts as set.
void TraceRefusedFraming(const char* routine, const serial::LineSettings& asked,
                         const serial::LineSettings& applied) {
    if (asked.parity == applied.parity && asked.data_bits == applied.data_bits) return;
    PortTrace(Format("%s: port:%s refused parity=%c data=%d, keeps parity=%c data=%d", routine,
                     Active().DeviceName.c_str(), asked.parity, asked.data_bits, applied.parity,
                     applied.data_bits));
}

std::int32_t ParityDigitOf(char letter) {
    switch (letter) {
        case 'N':
            return '1';
        case 'E':
            return '2';
        case 'O':
            return '3';
        default:
            return '0';
    }
}

}  // namespace

Str ComDeviceName(std::int32_t address) {
    switch (address) {
        case 760:
            return "COM2";
        case 1000:
            return "COM3";
        case 744:
            return "COM4";
        default:
            return "COM1";
    }
}

Str ComLineSettingsText(std::int32_t baud, char parity) {
    const char upper = parity >= 'a' && parity <= 'z' ? static_cast<char>(parity - 32) : parity;
    Str text = "baud=" + StrFromIntPlain(baud) + " parity=";
    text += parity;  // as given, even a zero byte, which the settings then refuse
    text += " data=" + StrFromIntPlain(upper == 'N' ? 8 : 7) + " stop=1";
    return text;
}

void ComSelectPort(std::int32_t& port) {
    if (port < 0 || port > kMaxComPortIndex) {
        PortTrace(Format("ComSelectPort(): port %d out of range", port));
        G().RtErrorFlag = -1;
        return;
    }
    G().ComPortState.ActivePort = port;
}

void ComPortOpen(std::int32_t& port, std::int32_t& baud, Str& parity, std::int32_t& mode,
                 Str& settings) {
    auto& state = G().ComPortState;
    if (port < 0 || port > kMaxComPortIndex) {
        ComSelectPort(port);
        mode = -1;  // never open the port that happens to be active instead
        return;
    }
    ComSelectPort(port);
    if (port != state.PreviousOpenPort) {
        PortTrace("ActivePort:" + StrFromInt(port));
        state.PreviousOpenPort = port;
    }
    if (mode == -1) return;

    auto code = [&](std::size_t i) {
        return i < settings.size()
                   ? static_cast<std::int32_t>(static_cast<unsigned char>(settings[i]))
                   : 0;
    };
    const std::int32_t address = settings.size() > 3 ? StrValInt(settings.substr(3)) : 0;
    const std::int32_t irq = code(0);
    Active().RValue = code(1);
    switch (code(2)) {
        case '1':
            parity = "N";
            break;
        case '2':
            parity = "E";
            break;
        case '3':
            parity = "O";
            break;
        default:
            break;
    }
    if (mode >= 0) {
        PortTrace("Port Open ADD:" + StrHex(address) + " IRQ:" + StrFromInt(irq) +
                  " Baud:" + StrFromInt(baud) + " Pty:" + parity + StrFromInt(port));
    }
    closecom();
    opencomx(address, irq);
    if (mode == -2) return;

    mode = ErrTakeFlag();
    if (mode != 0) PortTrace("PortOpen error:" + StrFromInt(mode));
    ComLineBlock block{baud, parity.empty() ? '\0' : parity[0]};
    setcom(block);
    mode = ErrTakeFlag();
    if (mode != 0) PortTrace("SetCom error:" + StrFromInt(mode));
}

void ComParseSettings(Str& settings, Str&, std::int32_t& status) {
    // Ports are named COMn here whatever the file system, so the description always becomes the
    // IRQ, R value, parity and I/O address form that the open routines read.
    char parityDigit = '0';
    std::int32_t rValue = 3;
    for (char letter : {'N', 'E', 'O', 'R'}) {
        const char pattern[] = {' ', letter, '\0'};
        const std::int32_t p = StrFindText(settings, pattern);
        if (p == 0) continue;
        if (letter == 'R') {
            rValue = StrValInt(StrMidFrom(settings, p + 2));
        } else {
            parityDigit = static_cast<char>(ParityDigitOf(letter));
        }
        settings = StrLeft(settings, p - 1);
    }
    std::int32_t irq;
    std::int32_t address;
    if (settings.size() == 1) {
        const std::int32_t n = StrValInt(settings);
        const std::int32_t odd = n % 2 != 0 ? 1 : 0;
        irq = 3 + odd;
        address = (n <= 2 ? 760 : 744) + 256 * odd;
    } else {
        irq = StrValInt(StrLeft(settings, 2));
        address = StrValInt("&H" + StrLTrim(StrMidFrom(settings, 3)));
    }
    Str result(1, static_cast<char>(irq));
    result += static_cast<char>(rValue);
    result += parityDigit;
    result += StrFromInt(address);
    settings = result;
    status = 0;
}

void opencomx(std::int32_t address, std::int32_t) {
    const Str name = ComDeviceName(address);
    PortTrace(Format("opencomx(): Opening %s", name.c_str()));
    auto& g = G();
    if (auto e = OpenActive(name)) {
        PortTrace(Format("opencomx(): Error opeining port %s.\nGetLastError = %d", name.c_str(),
                         e.value()));
        g.RtErrorFlag = -1;
        return;
    }
    if (auto e = ActiveDevice()->set_buffer_sizes(kComBufferSize, kComBufferSize)) {
        PortTrace(Format("opencomx(): Error Setting comm buffers.\nGetLastError = %d", e.value()));
        g.RtErrorFlag = -1;
        return;
    }
    g.RtErrorFlag = 0;
    dtr(-1);
    Active().CarrierFlag = 0;
    Active().ByteWaiting = 0;
}

void setcom(ComLineBlock& block) {
    auto& g = G();
    const Str text = ComLineSettingsText(block.baud, block.parity);
    serial::Port* port = ActiveDevice();
    PortTrace(Format("setcom(): id %d port:%s %s", port ? port->native_handle() : 0,
                     Active().DeviceName.c_str(), text.c_str()));
    serial::Port closed;
    serial::Port& device = port ? *port : closed;
    if (auto e = device.set_reads_immediate()) {
        PortTrace(Format("setcom(): Unable to set timeouts.\nGetLastError() = %d", e.value()));
        g.RtErrorFlag = -1;
    }
    serial::LineSettings line;
    if (auto e = device.get_line(line)) {
        PortTrace(Format("setcom(): Unable to get comm state.\nGetLastError() = %d", e.value()));
        g.RtErrorFlag = -1;
        return;
    }
    if (!serial::parse_line_settings(text, line)) {
        PortTrace(Format("setcom(): Unable to build comm dcb with string: %s\nGetLastError() = %d",
                         text.c_str(), EINVAL));
        g.RtErrorFlag = -1;
        return;
    }
    serial::LineSettings applied;
    if (auto e = device.set_line(line, applied)) {
        PortTrace(Format("setcom: Unable to set comm state.\nGetLastError() = %d", e.value()));
        g.RtErrorFlag = -1;
        return;
    }
    TraceRefusedFraming("setcom()", line, applied);
    g.RtErrorFlag = 0;
}

void comprint(const Str& text) {
    serial::Port* port = ActiveDevice();
    std::size_t written = 0;
    const std::error_code e = port ? port->write(text.data(), text.size(), written)
                                   : std::make_error_code(std::errc::bad_file_descriptor);
    if (e) {
        PortTrace(
            Format("comprint(): Error %d writing to %s", e.value(), Active().DeviceName.c_str()));
        G().RtErrorFlag = -1;
        return;
    }
    G().RtErrorFlag = 0;
}

void ComInputChars(Str& result, std::int32_t& count) { cominput_str(result, count); }

void cominput_str(Str& result, std::int32_t count) {
    // Every byte is kept, a zero byte too: a received zero is data (block numbers, checks).
    result.clear();
    if (count <= 0) {
        G().RtErrorFlag = 0;
        return;
    }
    auto& entry = Active();
    std::uint32_t rest = static_cast<std::uint32_t>(count);
    if (entry.ByteWaiting) {
        result += entry.LookAheadByte;
        entry.ByteWaiting = 0;
        --rest;
    }
    if (rest > 0) {
        Str bytes(rest, '\0');
        std::uint32_t got = 0;
        std::error_code e;
        if (!ReadActive(bytes.data(), rest, got, e)) {
            PortTrace(Format("cominput_str(): Error %d reading from %s", e.value(),
                             entry.DeviceName.c_str()));
            G().RtErrorFlag = -1;
            return;
        }
        result.append(bytes, 0, got);
    }
    G().RtErrorFlag = 0;
}

std::int32_t ComAtEof() {
    auto& entry = Active();
    if (entry.ByteWaiting) return 0;
    char byte = 0;
    std::uint32_t got = 0;
    std::error_code e;
    ReadActive(&byte, 1, got, e);
    if (got == 0) return 1;
    entry.LookAheadByte = byte;
    entry.ByteWaiting = 1;
    return 0;
}

void ComFlushInput() {
    serial::Port* port = ActiveDevice();
    const std::error_code e =
        port ? port->flush_input() : std::make_error_code(std::errc::bad_file_descriptor);
    if (e) {
        PortTrace(Format(ResourceOr(17010,
                                    "flushbuffer(): Unable to flush buffer.\n"
                                    "GetLastError() = %d")
                             .c_str(),
                         e.value()));
    }
}

void dtr(std::int32_t on) {
    serial::Port* port = ActiveDevice();
    if (!port) return;
    std::error_code e = port->set_dtr(on != 0);
    if (!e) e = port->set_rts(on != 0);
    if (!e) return;
    if (on != 0) {
        PortTrace(Format(
            ResourceOr(17008, "dtr(): Unable to set DTR or RTS.\nGetLastError() = %d").c_str(),
            e.value()));
    } else {
        PortTrace(Format(
            ResourceOr(17009, "dtr(): Unable to clear DTR or RTS.\nGetLastError() = %d").c_str(),
            e.value()));
    }
}

void closecom() {
    auto& entry = Active();
    if (!entry.Handle) return;
    dtr(0);
    const std::int32_t oneTick = 1;
    RtWaitTicksPumping(oneTick);
    // The wait lets the caller's messages run; the globals are looked up again after it.
    auto& after = Active();
    if (after.Handle) {
        if (auto e = after.Handle->port.close()) {
            PortTrace(
                Format("closecom(): Unable to close com port.\nGetLastError() = %d", e.value()));
        }
        after.Handle.reset();
    }
}

int ComPortDescriptor(std::int32_t port) {
    if (port < 0 || port > kMaxComPortIndex) return -1;
    const auto& handle = G().ComPortState.Ports[static_cast<std::size_t>(port)].Handle;
    return handle ? handle->port.native_handle() : -1;
}

}  // namespace zov

using zov::G;

extern "C" {

std::int32_t ComSetActivePort(std::int32_t* port) {
    if (*port < 0 || *port > zov::kMaxComPortIndex) {
        zov::ComSelectPort(*port);
        return -1;
    }
    zov::ComSelectPort(*port);
    return G().ComPortState.ActivePort;
}

int ComOpen(std::int32_t*, std::int32_t* baud, const char* parity, std::int32_t* status,
            const char* settings) {
    using namespace zov;
    *status = 0;
    win32::set_last_error(0);
    const Str settingsText = settings ? settings : "";
    const std::int32_t address = settingsText.size() > 3 ? StrValInt(settingsText.substr(3)) : 0;
    auto& g = G();
    const Str name = g.PortOverrideActive ? g.PortOverrideName : ComDeviceName(address);
    if (auto e = OpenActive(name)) {
        win32::set_last_error(static_cast<std::uint32_t>(e.value()));
        *status = -1;
        return 1;
    }
    serial::Port& port = *ActiveDevice();
    const Str text = ComLineSettingsText(*baud, parity ? parity[0] : '\0');
    port.set_buffer_sizes(kComBufferSize, kComBufferSize);
    port.set_reads_immediate();
    serial::LineSettings line;
    if (port.get_line(line) || !serial::parse_line_settings(text, line)) {
        PortTrace("ComOpen: Unable to build comm dcb with string: " + text);
        *status = 1;
    } else if (serial::LineSettings applied; auto e = port.set_line(line, applied)) {
        win32::set_last_error(static_cast<std::uint32_t>(e.value()));
        *status = 1;
    } else {
        TraceRefusedFraming("ComOpen", line, applied);
    }
    dtr(-1);
    Active().CarrierFlag = 0;
    Active().ByteWaiting = 0;
    return 1;
}

int ComReadFile(void* buffer, std::uint32_t count, std::uint32_t* countRead) {
    std::error_code e;
    const bool ok = zov::ReadActive(buffer, count, *countRead, e);
    if (!ok) win32::set_last_error(static_cast<std::uint32_t>(e.value()));
    return ok ? 1 : 0;
}

int ComWriteFile(const void* buffer, std::uint32_t count, std::uint32_t* countWritten) {
    using namespace zov;
    serial::Port* port = ActiveDevice();
    std::size_t written = 0;
    const std::error_code e = port ? port->write(buffer, count, written)
                                   : std::make_error_code(std::errc::bad_file_descriptor);
    *countWritten = static_cast<std::uint32_t>(written);
    if (e) {
        win32::set_last_error(static_cast<std::uint32_t>(e.value()));
        PortTrace(Format("Error %d writing com port %d", e.value(), G().ComPortState.ActivePort));
        return 0;
    }
    return 1;
}

int ComClose(void) {
    zov::closecom();
    return 1;
}

int ComFlushBuffer(void) {
    zov::ComFlushInput();
    return 1;
}

int ComEOFInt(void) { return zov::ComAtEof(); }

int ComLOCInt(void) { return zov::ComAtEof() ? 0 : 1; }

int ComCarrierInt(void) {
    serial::Port* port = zov::ActiveDevice();
    auto& entry = zov::Active();
    entry.CarrierFlag = port && port->carrier() ? 1 : 0;
    return entry.CarrierFlag;
}

int ComDataTerminalReady(std::int32_t* on) {
    zov::dtr(*on);
    return 1;
}

}  // extern "C"
