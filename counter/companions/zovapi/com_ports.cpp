// The serial-port routines on the library's five ports.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "port_setup.h"
#include "serial/port.h"
#include "serial/port_names.h"
#include "win32/message_box.h"
#include "zovapi.h"

namespace {

struct PortSlot {
    serial::Port port;
    std::string name;
    char lookahead = 0;
    bool waiting = false;
    bool carrier = false;
};

constexpr int kSlots = 5;
PortSlot g_slots[kSlots];
int g_active = 0;

PortSlot& Active() { return g_slots[g_active]; }

// The port of a settings text: its characters after the third read as a decimal I/O address.
char PortDigit(const char* text) {
    const std::string t = text ? text : "";
    const long address = t.size() > 3 ? std::strtol(t.c_str() + 3, nullptr, 10) : 0;
    switch (address) {
        case 760:
            return '2';
        case 1000:
            return '3';
        case 744:
            return '4';
        default:
            return '1';
    }
}

bool ReadAhead(PortSlot& slot) {
    if (slot.waiting) return true;
    std::size_t got = 0;
    if (!slot.port.read(&slot.lookahead, 1, got) && got == 1) slot.waiting = true;
    return slot.waiting;
}

}  // namespace

extern "C" {

int ComOpen(int32_t*, int32_t* baud, const char* parity, int32_t* status, const char* port_text) {
    PortSlot& slot = Active();
    slot.name = std::string("COM") + PortDigit(port_text);
    slot.waiting = false;
    slot.carrier = false;
    int32_t result = -1;
    if (!slot.port.open(serial::device_path(slot.name))) {
        slot.port.set_buffer_sizes(4096, 4096);
        slot.port.set_reads_immediate();
        const char p = parity && *parity ? *parity : 'N';
        char text[96];
        std::snprintf(text, sizeof text, "baud=%d parity=%c data=%d stop=1", baud ? *baud : 9600, p,
                      p == 'N' || p == 'n' ? 8 : 7);
        serial::LineSettings settings;
        result =
            serial::parse_line_settings(text, settings) && !slot.port.set_line(settings) ? 0 : 1;
        slot.port.set_dtr(true);
        slot.port.set_rts(true);
    }
    if (status) *status = result;
    return 1;
}

int ComClose(void) {
    PortSlot& slot = Active();
    slot.port.set_dtr(false);
    slot.port.set_rts(false);
    slot.port.close();
    slot.waiting = false;
    return 1;
}

int ComReadFile(void* buffer, uint32_t count, uint32_t* count_read) {
    PortSlot& slot = Active();
    if (count_read) *count_read = 0;
    if (count == 0 || !buffer) return 1;
    if (slot.waiting) {
        *static_cast<char*>(buffer) = slot.lookahead;
        slot.waiting = false;
        if (count_read) *count_read = 1;
        return 1;
    }
    std::size_t got = 0;
    if (const auto e = slot.port.read(buffer, count, got)) {
        char message[96];
        std::snprintf(message, sizeof message, "Error %d reading com port %d", e.value(), g_active);
        win32::message_box(0, message, "zovdll32:ComReadFile", win32::kMbOk | win32::kMbIconError);
        return 0;
    }
    if (count_read) *count_read = static_cast<uint32_t>(got);
    return 1;
}

int ComWriteFile(const void* buffer, uint32_t count, uint32_t* count_written) {
    std::size_t written = 0;
    const auto e = Active().port.write(buffer, count, written);
    if (count_written) *count_written = static_cast<uint32_t>(written);
    return e ? 0 : 1;
}

int32_t ComSetActivePort(int32_t* port) {
    if (!port || *port < 0 || *port >= kSlots) return -1;
    g_active = *port;
    return *port;
}

int ComFlushBuffer(void) {
    Active().waiting = false;
    Active().port.flush_input();
    return 1;
}

int ComEOFInt(void) { return ReadAhead(Active()) ? 0 : 1; }

int ComLOCInt(void) { return ReadAhead(Active()) ? 1 : 0; }

int ComCarrierInt(void) {
    PortSlot& slot = Active();
    slot.carrier = slot.port.is_open() && slot.port.carrier();
    return slot.carrier ? 1 : 0;
}

int ComDataTerminalReady(int32_t* on) {
    const bool raise = on && *on != 0;
    Active().port.set_dtr(raise);
    Active().port.set_rts(raise);
    return 1;
}

unsigned long D32Callback(void*, unsigned long) { return 0; }

}  // extern "C"
