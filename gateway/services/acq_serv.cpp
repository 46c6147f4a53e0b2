#include "acq_serv.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "acq_serv_if.h"
#include "jw_talking_socket.h"
#include "win32/clock.h"
#include "win32/durable_file.h"
#include "win32/file_names.h"
#include "win32/process.h"

namespace acqserv {

namespace {
constexpr unsigned long kRequestBuffer = 40000;
constexpr int kReadSeconds = 100;
}  // namespace

ExchangePaths StubPaths() {
    const char* drive = std::getenv("SystemDrive");
    const std::string root = drive ? drive : "";
    ExchangePaths paths;
    paths.folder = root + "\\vostrane\\msgs\\";
    paths.request = win32::map_file_name(paths.folder + "mer.acq");
    paths.answer = win32::map_file_name(paths.folder + "acq.mer");
    paths.program = win32::map_file_name(root + "\\vostrane\\qvnstub\\acquirer");
    return paths;
}

CAcqServService::CAcqServService(JwLog* log)
    : ShellService(log, "AcqServ", kServiceKey), toolkit_(*log) {}

bool CAcqServService::bReadSettings(gwsvc::ShellSettings& shell) {
    gwsvc::RequiredSettings settings(*log_, kServiceKey, "AcqServ");
    if (!settings.Number("PortNo", shell.port) ||
        !settings.Number("MaxConnThreadsAllowed", shell.max_connections) ||
        !settings.Number("AcceptTimeOut", accept_timeout_) ||
        !settings.Number("ConnThreadsToDieTimeOut", shell.threads_to_die_seconds))
        return false;
    gwsvc::RequiredSettings special(*log_, kSpecialKey, "AcqServ");
    if (!special.Secret("AcqPin", acquirer_pin_)) return false;
    shell.peers.Read(kServiceKey);
    return true;
}

bool CAcqServService::bStartUp() { return toolkit_.bObtainPinAndStart(); }

void CAcqServService::vShutDown() { toolkit_.StopToolkit(); }

std::string CAcqServService::StubExchange(const std::string& set_message, JwLog& log) {
    std::lock_guard lock(exchange_);
    const ExchangePaths paths = StubPaths();
    std::string answer;
    // The SET message may hold card data: owner-only, and whole or not at all.
    if (!win32::replace_file_durably(paths.request, set_message, 0600)) {
        std::printf("Could not open file %s!!\n", paths.request.c_str());
        std::fflush(stdout);
        return answer;
    }
    std::remove(paths.answer.c_str());
    win32::run_with_input(paths.program,
                          {paths.program, "-", "AcqServ", paths.folder, "acq", "mer"},
                          acquirer_pin_ + "\n");
    std::ifstream in(paths.answer, std::ios::binary);
    if (!in) {
        std::printf("Could not open file %s!!\n", paths.answer.c_str());
        std::fflush(stdout);
        return answer;
    }
    in.seekg(0, std::ios::end);
    const auto length = static_cast<std::streamoff>(in.tellg());
    in.seekg(0);
    if (length <= 0) return answer;
    if (static_cast<std::size_t>(length) > kMaxAnswer) {
        log.eWrite(JwLog::kError, 2, 3008, "MsgHand", std::to_string(__LINE__));
        return answer;
    }
    answer.resize(static_cast<std::size_t>(length));
    in.read(answer.data(), length);
    answer.resize(static_cast<std::size_t>(in.gcount()));
    return answer;
}

void CAcqServService::vHandleRequest(JwTalkingSocket& socket, JwLog& log,
                                     const std::string& name) {
    std::string buffer(kRequestBuffer, '\0');
    unsigned long received = 0;
    const int read = socket.nReadIPC(buffer.data(), kRequestBuffer, received, kReadSeconds);
    if (read == JwTalkingSocket::kReadError) {
        log.eWrite(JwLog::kDebug, 1, 1015, name);
        return;
    }
    if (read != JwTalkingSocket::kReadDone) {
        log.eWrite(JwLog::kDebug, 1, 1016, name);
        return;
    }
    buffer.resize(received);
    const AcqServPayload request = ReadAcqServPayload(buffer, &log);
    if (request.result == AcqServPayload::kWrongProtocol) {
        log.eWrite(JwLog::kError, 1, 1046, std::to_string(request.protocol));
        return;
    }
    if (request.result == AcqServPayload::kWrongType) {
        log.eWrite(JwLog::kError, 1, 1045, std::to_string(request.type));
        return;
    }
    log.eWrite(JwLog::kDebug, 1, 1022, name);
    const std::string answer = StubExchange(request.set, log);
    AcqServIPCMsg reply(&log, reinterpret_cast<const std::uint8_t*>(answer.data()),
                        static_cast<unsigned>(answer.size()));
    const std::string text = reply.Text();
    if (!socket.bWriteIPC(text.data(), static_cast<unsigned long>(text.size())))
        log.eWrite(JwLog::kError, 1, 1020, name);
}

unsigned CAcqServService::nConnectionThread(gwsvc::ConnSlot& slot) {
    gwsvc::MakeSlotLog(slot, "AcqServ", kServiceKey);
    JwLog& log = *slot.log;
    JwTalkingSocket socket(slot.socket, nullptr);
    slot.socket = -1;
    const int waited = win32::wait_for_one(*socket.hGetEventHandle(), accept_timeout_ * 1000);
    if (waited == win32::kWaitObject0) {
        vHandleRequest(socket, log, slot.name);
        // The peer reads the reply before the connection goes: it is given a second to close
        // its end, and the slot is free as soon as it has.
        if (!socket.IsClosed()) {
            ::shutdown(socket.sGetSockID(), SHUT_WR);
            win32::wait_for_one(*socket.hGetEventHandle(), 1000);
        }
    } else if (waited == win32::kWaitTimeout) {
        log.eWrite(JwLog::kWarning, 1, 1034, slot.name);
    } else {
        log.eBarf("ConnSessHand", __LINE__, 100, "WaitForSingleObject() failed");
    }
    log.eWrite(JwLog::kDebug, 1, 1037, slot.name);
    socket.Close();
    log.eWrite(JwLog::kDebug, 1, 1039, slot.name);
    return 0;
}

}  // namespace acqserv
