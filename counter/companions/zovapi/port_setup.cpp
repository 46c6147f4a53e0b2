#include "port_setup.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "registry/registry.h"
#include "serial/port_names.h"
#include "win32/message_box.h"

namespace zovapi {
namespace {

void Report(const char* format, const std::string& text, unsigned long code) {
    char message[512];
    std::snprintf(message, sizeof message, format, text.c_str(), code);
    win32::message_box(0, message, "zovapi", win32::kMbOk | win32::kMbIconError);
}

bool ReadNumber(const std::string& item, long low, long high, long& value) {
    if (item.empty()) return false;
    char* end = nullptr;
    value = std::strtol(item.c_str(), &end, 10);
    return *end == '\0' && value >= low && value <= high;
}

}  // namespace

bool ParsePortsText(const std::string& text, serial::LineSettings& settings) {
    std::vector<std::string> items;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        const auto first = item.find_first_not_of(' ');
        const auto last = item.find_last_not_of(' ');
        items.push_back(first == std::string::npos ? "" : item.substr(first, last - first + 1));
    }
    if (items.empty() || items.size() > 4) return false;
    serial::LineSettings s = settings;
    long value = 0;
    if (!ReadNumber(items[0], 1, 4000000, value)) return false;
    s.baud = static_cast<std::uint32_t>(value);
    if (items.size() > 1) {
        if (items[1].size() != 1) return false;
        const char p = static_cast<char>(std::toupper(static_cast<unsigned char>(items[1][0])));
        if (std::string("NEOMS").find(p) == std::string::npos) return false;
        s.parity = p;
    }
    if (items.size() > 2) {
        if (!ReadNumber(items[2], 5, 8, value)) return false;
        s.data_bits = static_cast<int>(value);
    }
    if (items.size() > 3) {
        if (!ReadNumber(items[3], 1, 2, value)) return false;
        s.stop_bits = static_cast<int>(value);
    }
    settings = s;
    return true;
}

serial::LineSettings PortsDefaults(const std::string& portName) {
    serial::LineSettings settings;
    const auto text = registry::read_string(registry::Hive::LocalMachine, "Ports", portName + ":");
    if (text && !ParsePortsText(*text, settings))
        Report("Unable to build comm DCB with string '%s'.  Error: %ul", *text, EINVAL);
    return settings;
}

std::error_code OpenByName(serial::Port& port, const std::string& portName) {
    const bool com = portName.size() >= 3 && ::strncasecmp(portName.c_str(), "COM", 3) == 0;
    const std::string path = com ? serial::device_path(portName) : portName;
    if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
    if (const auto e = port.open(path)) return e;
    if (!com) return {};
    port.set_buffer_sizes(4096, 4096);
    port.set_reads_immediate();
    port.set_dtr(true);
    port.set_rts(true);
    // The system keeps no default configuration of a port here: the profile's text holds.
    serial::LineSettings current;
    if (const auto e = port.get_line(current)) {
        char message[128];
        std::snprintf(message, sizeof message, "Unable to get comm state.  Error: %ul",
                      static_cast<unsigned>(e.value()));
        win32::message_box(0, message, "zovapi", win32::kMbOk | win32::kMbIconError);
        return {};
    }
    const serial::LineSettings wanted = PortsDefaults(portName);
    if (const auto e = port.set_line(wanted)) {
        char message[256];
        std::snprintf(message, sizeof message, "Unable to set comm state. Error: %lu, DCB.baud %lu",
                      static_cast<unsigned long>(e.value()),
                      static_cast<unsigned long>(wanted.baud));
        win32::message_box(0, message, "zovapi", win32::kMbOk | win32::kMbIconError);
    }
    return {};
}

bool IsBusy(std::error_code error) {
    return error == std::errc::device_or_resource_busy || error == std::errc::permission_denied;
}

}  // namespace zovapi
