#pragma once
// One serial device on POSIX termios, with the operations a Windows program expects of a COM
// port: exclusive open, line settings from a "baud=... parity=..." text, reads that return at once
// with what has arrived, writes of every byte, flushes, DTR and RTS, and the modem status.
//
// A device without modem control lines (a pseudo-terminal) still answers: DTR and RTS succeed
// without effect, and carrier (DCD) means that the far end of the pair is open.
//
// Results are std::error_code values in the generic category (errno numbers); nothing throws.
// A Port is not thread-safe; one thread uses it at a time.
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace serial {

// What the line settings text sets.
struct LineSettings {
    std::uint32_t baud = 9600;
    char parity = 'N';  // N none, E even, O odd, M mark, S space (upper case)
    int data_bits = 8;  // 5 to 8
    int stop_bits = 1;  // 1 or 2
};

// Reads a line settings text of blank-separated items "baud=2400 parity=E data=7 stop=1" (any
// order, any subset, names and letters in any case) into `settings`, whose other members are kept.
// Any baud number is taken here; Port::set_line refuses a speed the device cannot run. False, and
// `settings` unchanged, for an unknown item or a value out of range.
bool parse_line_settings(std::string_view text, LineSettings& settings);

// Makes `t` raw (no echo, no line editing, no character translation, no flow control, modem lines
// ignored for opening, reads that do not wait) with these settings; invalid_argument, and `t`
// unchanged, for a speed or character size the system does not have.
std::error_code to_termios(const LineSettings& settings, termios& t);
// The settings that `t` holds (baud 0 for a speed without a number).
LineSettings from_termios(const termios& t);

struct ModemStatus {
    bool cts = false;
    bool dsr = false;
    bool ring = false;
    bool dcd = false;  // carrier
};

class Port {
  public:
    Port() = default;
    ~Port();  // closes the device when it is open
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // Opens an existing device for reading and writing, held exclusively: a second open of the
    // same device (from this process or another) fails with device_or_resource_busy. The device
    // does not become the process's controlling terminal. A port that is open already is closed
    // first.
    std::error_code open(const std::string& device_path);
    // bad_file_descriptor when the port is not open.
    std::error_code close();
    bool is_open() const { return fd_ >= 0; }
    // The device's file descriptor, -1 while closed; valid until close.
    int native_handle() const { return fd_; }
    const std::string& device_path() const { return path_; }
    // False for a device without modem control lines (a pseudo-terminal).
    bool has_modem_lines() const { return modem_lines_; }

    // The kernel's queues have a fixed size; this only checks that the port is open.
    std::error_code set_buffer_sizes(std::size_t input, std::size_t output);
    // Makes every read give at once what has arrived (nothing waits between or for bytes).
    std::error_code set_reads_immediate();
    // The device's current settings. A pseudo-terminal keeps speed and stop bits but always
    // reports 8 data bits without parity.
    std::error_code get_line(LineSettings& settings) const;
    // Raw mode with these settings (to_termios); `applied` receives what the device holds
    // afterwards. A serial port takes every setting or fails. A pseudo-terminal has no character
    // framing: it keeps 8 data bits without parity whatever is asked (and refuses, with
    // invalid_argument, a request that changes nothing else), so there the rest is applied, the
    // call succeeds, and `applied` shows the size and parity it kept instead of those asked.
    std::error_code set_line(const LineSettings& settings, LineSettings& applied);
    std::error_code set_line(const LineSettings& settings);

    // Reads up to `count` bytes that have arrived, without waiting; `got` is 0 when none has.
    std::error_code read(void* buffer, std::size_t count, std::size_t& got);
    // Writes every byte, waiting while the device's output queue is full; `written` counts the
    // bytes that went out before a failure.
    std::error_code write(const void* buffer, std::size_t count, std::size_t& written);
    // Writes what the device's output queue takes now, without waiting; `written` (0 when the
    // queue is full) counts the bytes taken.
    std::error_code write_some(const void* buffer, std::size_t count, std::size_t& written);
    // The bytes that have arrived and not been read / that are queued and not yet sent (a
    // pseudo-terminal's output queue always reads 0).
    std::error_code input_queued(std::size_t& count) const;
    std::error_code output_queued(std::size_t& count) const;
    // Discards what has arrived and not been read / what is queued and not yet sent.
    std::error_code flush_input();
    std::error_code flush_output();

    std::error_code set_dtr(bool on);
    std::error_code set_rts(bool on);
    std::error_code modem_status(ModemStatus& status) const;
    // DCD; false when the status cannot be read.
    bool carrier() const;

  private:
    std::error_code set_modem_line(int line, bool on);

    int fd_ = -1;
    bool modem_lines_ = false;
    std::string path_;
};

}  // namespace serial
