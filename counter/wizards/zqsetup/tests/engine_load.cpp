#include "engine_load.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "setup_fixture.h"
#include "zovdll32.h"

namespace zqsetup::testing {
namespace {

std::vector<std::string>* g_notices;

int Run(const std::string& text, std::string& answer) {
    std::vector<char> buffer(256, '\0');
    ZQREQUEST r{};
    r.cbRequestStringSize = static_cast<std::int16_t>(text.size());
    r.lpszRequestString = text.c_str();
    r.cbAnswerStringSize = static_cast<std::uint32_t>(buffer.size() - 1);
    r.lpszAnswerString = buffer.data();
    r.nNotifyMode = 0;
    r.pNotifyTarget = reinterpret_cast<std::uintptr_t>(
        static_cast<ZQNOTIFYPROC>([](const char* t) {
            g_notices->push_back(t);
            return -1;
        }));
    const int result = D32ZQProcess(&r);
    answer = r.lpszAnswerString == buffer.data() ? std::string(buffer.data())
                                                 : std::string(r.lpszAnswerString);
    return result;
}

// Records travel as lines; none of the texts holds a line end.
void Send(int fd, const std::string& s) {
    const std::string line = s + "\n";
    if (::write(fd, line.data(), line.size()) < 0) ::_exit(3);
}

}  // namespace

EngineLoad LoadInEngine(const std::string& setFile, const std::vector<std::string>& queries) {
    namespace fs = std::filesystem;
    const fs::path dir = MakeTempDir("zqengine");
    for (const auto& e : fs::directory_iterator(ZOV_ENGINE_DATA_DIR))
        fs::copy_file(e.path(), dir / e.path().filename());
    WriteFile(dir / "VANDRELL.SET", setFile);
    int fds[2];
    EngineLoad load;
    if (::pipe(fds) != 0) return load;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::error_code ec;
        fs::current_path(dir, ec);
        std::vector<std::string> notices;
        g_notices = &notices;
        std::string answer;
        // The station names its installation as the engine's program directory.
        const int init = Run("\"I1\",\"-E " + dir.string() + "\"", answer);
        std::vector<std::string> answers;
        for (const auto& q : queries) {
            Run(q, answer);
            answers.push_back(answer);
        }
        Send(fds[1], std::to_string(init));
        Send(fds[1], std::to_string(notices.size()));
        for (const auto& n : notices) Send(fds[1], n);
        for (const auto& a : answers) Send(fds[1], a);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string all;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        all.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    fs::remove_all(dir);
    const auto lines = SplitLines(all);
    if (lines.size() < 2) return load;
    load.initResult = std::stoi(lines[0]);
    const std::size_t count = std::stoul(lines[1]);
    for (std::size_t i = 0; i < count && 2 + i < lines.size(); ++i)
        load.notices.push_back(lines[2 + i]);
    for (std::size_t i = 2 + count; i < lines.size(); ++i) load.answers.push_back(lines[i]);
    return load;
}

}  // namespace zqsetup::testing
