#pragma once
// The serial-port library under the hub line's serial line: a port object on platform/serial's
// Port with a status word, a count of the bytes the last read or write moved, and its port
// operations, and the library's free functions by their names.
//
// Writes never block: a write that the device's queue does not take within the bytes' time at
// the line's speed and two seconds more fails (negative result, the count says what went).
// Every wait reads the platform clock: under a manual clock the waits move it instead of
// waiting.
#include <cstdint>
#include <memory>
#include <string>

#include "serial/port.h"

namespace orlen {

class OrlenPort {
  public:
    // Negative (minus an errno number) after a failed open or set-line; 0 otherwise.
    std::int32_t status = 0;
    // Bytes moved by the last read or write.
    std::int32_t count = 0;

    // The port's operations.
    void Close();
    // 0 on success, else the status (negative).
    int SetLineParameters(std::int32_t baud, char parity, int data_bits, int stop_bits);
    void SetControlLine(int on);
    void DiscardOutput();
    // Negative on failure; count is the number of bytes written either way.
    int Write(const void* data, int len);
    // Nonzero while the line is in error: a failed read or write since ClearError, or the far
    // end gone.
    int CheckLine();
    void ClearError();

    // Bytes queued for sending (always 0 on a pseudo-terminal).
    std::size_t OutputQueued() const;
    bool IsOpen() const { return port_.is_open(); }
    std::int32_t baud() const { return baud_; }
    serial::Port& port() { return port_; }

  private:
    friend std::unique_ptr<OrlenPort> dllPortOpenMSWin32(int, std::int32_t, char, int, int);
    friend int dllReadBufferTimed(OrlenPort*, void*, int, int);
    serial::Port port_;
    std::int32_t baud_ = 1200;
    bool error_ = false;
};

// Receive and transmit buffer sizes of the next open (the kernel's queues are fixed; kept for
// the record).
void dllSetDefaultBufferSize(int receive, int transmit);
// Opens port number `index` + 1 ("COM1" for 0, through platform/serial's port names) with these
// settings. Always a port object; its status is negative when the open failed.
std::unique_ptr<OrlenPort> dllPortOpenMSWin32(int index, std::int32_t baud, char parity,
                                              int data_bits, int stop_bits);
int dllIsRXEmpty(OrlenPort* port);
int dllIsTXEmpty(OrlenPort* port);
void dllClearRXBuffer(OrlenPort* port);
// Reads up to n bytes, waiting at most `limit` milliseconds for the first; the port's count
// gives how many came. Returns the count, or -1 when the read failed.
int dllReadBufferTimed(OrlenPort* port, void* data, int n, int limit);
// CRC-16 with polynomial 0x1021 (the XMODEM CRC) over len bytes from `start`.
std::uint16_t dllCalculateBlockCRC16(int len, std::uint16_t start, const void* data);

}  // namespace orlen
