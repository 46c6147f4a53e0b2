#pragma once
// One administrator's connection to the admin port: the hello with the account's logon, then
// requests that read and write configuration fields by number, add and delete stores, posports
// and groups, and command the running server. Each session has its own configuration object and
// buffers; sessions meet only in the registry and in the server they command.
#include <cstdint>
#include <string>

#include "common/admin_message.h"
#include "config/server_configuration.h"
#include "intake/session_table.h"

namespace fwd {

// The running server as the admin sessions command it. Every call may come from any session
// thread; the implementation runs it on the server's own thread and waits for it.
class AdminServer {
  public:
    virtual ~AdminServer() = default;
    virtual std::int32_t GetReportedState() = 0;
    // Mode and the current payment pipe as the last start-up read them.
    virtual std::int32_t GetStartupMode() = 0;
    virtual std::int32_t GetStartupPaymentPipe() = 0;
    virtual void AcceptTransactions() = 0;
    virtual void RefuseTransactions() = 0;
    virtual void SettleAll() = 0;
    virtual void SettleLostBatches() = 0;
    virtual void RestartServer() = 0;
    // Each data source's name followed by ";"; false when the list could not be read.
    virtual bool ListDataSources(std::string& text) = 0;
};

inline constexpr std::int32_t kAdminProtocolVersion = 0;

class CAdminSession : public CAdminMessage {
  public:
    // Both outlive the session.
    CAdminSession(AdminServer& server, CSessionTable& sessions);
    // Ends the session loop too.
    void Close() override;

    // The whole session on the connection, which the caller deletes afterwards: the last error.
    int Run(CStreamSocket* connection);

    int state() const { return state_; }

  private:
    int HandleHello();
    void Dispatch();
    // Each answers its own reply; the status it answered.
    int Reply(std::int32_t status);
    int SetFields(AdminBodyReader& body);
    int GetFields(AdminBodyReader& body);
    int Select(AdminBodyReader& body, std::uint8_t kind);
    int Invalidate(AdminBodyReader& body, std::uint8_t kind);
    int ReplyInt(std::int32_t value);

    AdminServer& server_;
    CSessionTable& sessions_;
    CServerConfiguration config_;
    CLocalGroupList local_groups_;
    int state_ = 0;
    long store_ = -1, posport_ = -1, group_ = -1;
};

}  // namespace fwd
