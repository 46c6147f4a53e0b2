#pragma once
// A store-and-forward server of a test's own: a folder with its registry hives, its data source
// "TessaroDB" on an SQLite file with the transaction tables, its event-log file and its server
// files, and the program started in it as a child with "-debug", listening on a free loopback
// port. The environment that points at the folder is set in the test's process too, so that the
// test reads the same registry and database as the child.
#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace forward_server {

class ServerChild {
  public:
    // Lays the folder out: the configuration's defaults (the demonstration store and posport)
    // with the transaction port moved to a free one and "DBToolPath" naming a missing
    // Folder()/DBTOOL.
    explicit ServerChild(std::string program);
    ServerChild(const ServerChild&) = delete;
    ServerChild& operator=(const ServerChild&) = delete;
    // Kills a child still running and removes the folder.
    ~ServerChild();

    const std::string& Folder() const { return folder_; }
    const std::string& DatabaseFile() const { return database_; }
    int Port() const { return port_; }

    // Starts the program with these arguments and waits until its output holds `ready` (empty:
    // does not wait). False when it ends first or the bound passes.
    bool Start(std::string_view ready, const std::vector<std::string>& args = {"-debug"},
               int bound_ms = 60000);
    // Waits until its output (standard output and error together) holds the text.
    bool WaitForOutput(std::string_view text, int bound_ms = 60000);
    // Waits until the text has come that many times (a restarted server says "ready" again).
    bool WaitForOutputCount(std::string_view text, int count, int bound_ms = 60000);
    // Waits until `done` holds, looking again each time a file of the folder is made, written or
    // removed: for the server's own files, which it announces nowhere else.
    bool WaitForFiles(const std::function<bool()>& done, int bound_ms = 60000) const;
    // SIGTERM, then the exit status; -1 when it did not exit by the bound (it is killed then) or
    // was ended by a signal. A stop settles every store's batch first.
    int Stop(int bound_ms = 60000);
    // Waits for it to end by itself: the exit status as Stop gives it.
    int Wait(int bound_ms = 60000);
    // SIGKILL, as a crash would end it.
    void Kill();
    bool Running() const { return pid_ > 0; }

    std::string Output();
    // The event-log file: one line per event, "<E|W|I> 0x<id> <text>".
    std::string Events() const;
    // The query's rows on the database file, columns "|"-separated, NULL as "NULL".
    std::string Query(const std::string& sql) const;
    // Runs a statement that changes the database file; false when it fails.
    bool Change(const std::string& sql) const;

  private:
    int Reap(int bound_ms);

    std::string program_, folder_, database_;
    int port_ = 0;
    pid_t pid_ = -1;
    int output_fd_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    bool closed_ = false;
};

// A port on loopback that nothing listens on now.
int FreeLoopbackPort();

}  // namespace forward_server
