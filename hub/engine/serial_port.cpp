#include "serial_port.h"

#include <string>

#include "base/diag_log.h"
#include "base/engine_state.h"
#include "base/hub_log.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "host.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"

namespace orlen {

namespace {

constexpr int kPortAlertList = 600;
constexpr int kPortAlertFirst = 21, kPortAlertSecond = 22;
constexpr int kNoPortAlertBit = 0x10;
constexpr std::size_t kAgencyPortAlertOffset = 34;
constexpr std::size_t kServicesNoPortAlertOffset = 42;

// The primary agency or the current station's services turn the alert off.
bool PortAlertOff() {
    int size = 0;
    const std::uint8_t* agency = GetPluginResource("AgcY", E().primaryAgencyNumber, &size);
    if (agency != nullptr && size >= int(kAgencyPortAlertOffset + 2) &&
        ((agency[kAgencyPortAlertOffset] | agency[kAgencyPortAlertOffset + 1] << 8) &
         kNoPortAlertBit))
        return true;
    const CWorkStation* station = CurrentWorkStation();
    const Byte* services = station != nullptr ? station->ServicesRecord() : nullptr;
    return services != nullptr && services[kServicesNoPortAlertOffset] != 0;
}

}  // namespace

CSerialPort::CSerialPort() : line_(LineConfig(), *this) { LineConfig() = SerialConfig{}; }

CSerialPort::~CSerialPort() { line_.Close(); }

bool CSerialPort::Open() { return line_.Open() != nullptr; }

void CSerialPort::Close() { line_.Close(); }

void CSerialPort::Idle() { line_.Idle(); }

void CSerialPort::WaitSendDone() { line_.WaitSendDone(); }

bool CSerialPort::SetLineParameters(const SerialConfig& from, SerialConfig& to,
                                    std::uint16_t word) {
    LineConfig() = from;
    const bool applied = line_.SetLineParameters(word);
    to = LineConfig();
    return applied;
}

int CSerialPort::Read(std::uint8_t* buffer, std::int32_t& count, std::int32_t timeoutTicks,
                      const KeepWaiting& keepWaiting) {
    int len = count;
    const int result = line_.Read(buffer, &len, timeoutTicks, keepWaiting);
    if (result == 0) count = len;
    return result;
}

void CSerialPort::Write(const std::uint8_t* data, std::int32_t length, int, bool maskInLog) {
    line_.Write(data, length, maskInLog);
}

void CSerialPort::LineSignalOff() { line_.LowerControlLine(); }

void CSerialPort::LineSignalOn() { line_.RaiseControlLine(); }

void CSerialPort::DropLine() { line_.DropLine(); }

bool CSerialPort::IsOpen() const { return line_.IsOpen() != 0; }

void CSerialPort::ReportPortError(std::int32_t status) {
    if (E().engineMode == 1) {
        // The hub has no one to acknowledge an alert: the texts go to its log.
        Byte text[256];
        for (int entry : {kPortAlertFirst, kPortAlertSecond}) {
            LoadIndexedString(text, kPortAlertList, entry);
            // A box's line breaks and blanks at the end make no line of the log.
            while (text[0] > 0 && (text[text[0]] == '\n' || text[text[0]] == ' ')) --text[0];
            CHubLog::Write(text);
        }
        CStrToPStr(("\t Error = " + std::to_string(status)).c_str(), text);
        CHubLog::Write(text);
        return;
    }
    if (PortAlertOff()) return;
    SetParamTextFromList(kPortAlertList, kPortAlertFirst, kPortAlertSecond, 0, 0);
    ShowAcknowledgeAlert(kPortAlertList);
}

void CSerialPort::LogReceived(const std::uint8_t* data, int len) {
    CDiagLog::Write(data, len, kDiagReceived, false);
}
void CSerialPort::LogSent(const std::uint8_t* data, int len, bool mask) {
    CDiagLog::Write(data, len, kDiagSent, mask);
}

}  // namespace orlen
