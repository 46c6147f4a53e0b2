#include "tessaro/tessaro_parts.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "posport/posport_manager.h"

namespace fwd {

void TessaroParts::Create(PROCESS_MANAGER& server) {
    server_ = &server;
    log_ = std::make_unique<LOG_MANAGER>(*this);
    source_ = std::make_unique<PSource>(*server.GetLoop(), *this);
}

void TessaroParts::Destroy() {
    source_.reset();
    log_.reset();
}

bool TessaroParts::ReportEvent(const EventReport& report) {
    if (!log_) return false;
    log_->LogMessage(report.id, report.location, report.type, report.strings);
    return true;
}

void TessaroParts::CompleteTransaction(std::unique_ptr<CTransactionRecord> record) {
    if (source_) source_->CompleteTransaction(std::move(record));
}

CarrierDevice* TessaroParts::ChoosePosportDevice(CTransactionRecord& record) {
    return server_->GetPosportManager()->ChoosePosportDevice(record);
}

void TessaroParts::QueueTransaction(CarrierDevice& device,
                                    std::unique_ptr<CTransactionRecord> record) {
    // Every device the manager hands out is one of its posports.
    static_cast<POSPORT&>(device).QueueTransaction(std::move(record));
}

std::string TessaroParts::FilesFolder() {
    if (const char* dir = std::getenv("ZOV_DATA_DIR"); dir && *dir) return std::string(dir) + "/";
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    const std::string program(path, static_cast<std::size_t>(n));
    return program.substr(0, program.rfind('/') + 1);
}

void TessaroServer::ProcessTransactions() {
    PROCESS_MANAGER::ProcessTransactions();
    if (GetState() != kStateProcessing) return;
    std::printf("Tessaro Server: Processing Transactions on port %d\n",
                static_cast<int>(GetConfiguration()->GetTransactionPort()));
    std::fflush(stdout);
}

}  // namespace fwd
