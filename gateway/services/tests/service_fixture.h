#pragma once
// The gateway services' tests: each service runs as a child process ("run") in a folder of the
// test's own, with its registry, event log, protected-value key and system drive there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "protect/protect.h"
#include "registry/registry.h"

namespace svctest {

namespace fs = std::filesystem;
inline constexpr auto kHive = registry::Hive::LocalMachine;

// A program with its standard streams on pipes; killed when still running at the end.
struct Child {
    pid_t pid = -1;
    int in = -1, out = -1;

    Child(const std::string& program, std::vector<std::string> args) {
        int in_pipe[2], out_pipe[2];
        EXPECT_EQ(0, ::pipe(in_pipe));
        EXPECT_EQ(0, ::pipe(out_pipe));
        pid = ::fork();
        if (pid == 0) {
            ::dup2(in_pipe[0], 0);
            ::dup2(out_pipe[1], 1);
            for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) ::close(fd);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (auto& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in_pipe[0]);
        ::close(out_pipe[1]);
        in = in_pipe[1];
        out = out_pipe[0];
    }
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            Wait();
        }
        for (int fd : {in, out})
            if (fd >= 0) ::close(fd);
    }
    void CloseInput() {
        if (in >= 0) ::close(in);
        in = -1;
    }
    // Standard output up to and including the next line feed; empty at its end.
    std::string Line() {
        std::string line;
        char c;
        while (::read(out, &c, 1) == 1) {
            line += c;
            if (c == '\n') break;
        }
        return line;
    }
    std::string Rest() {
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = ::read(out, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
        return text;
    }
    // The port of the service's "listening on" line; 0 when the service ended first.
    std::uint16_t Port() {
        for (std::string line; !(line = Line()).empty();) {
            const auto at = line.find("listening on");
            if (at == std::string::npos) continue;
            return static_cast<std::uint16_t>(std::stoul(line.substr(line.rfind(' ') + 1)));
        }
        return 0;
    }
    int Stop() {
        ::kill(pid, SIGTERM);
        return Wait();
    }
    int Wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

struct Record {
    int id = 0;
    std::vector<std::string> strings;
};

class ServiceFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "h88-services-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        folder_ = pattern;
        ::setenv("ZOV_EVENTLOG_FILE", (folder_ / "events").c_str(), 1);
        ::setenv("ZOV_REGISTRY_ROOT", (folder_ / "registry").c_str(), 1);
        ::setenv("ZOV_PROTECT_KEY_FILE", (folder_ / "machine.key").c_str(), 1);
        ::setenv("SystemDrive", folder_.c_str(), 1);
        registry::set_root((folder_ / "registry").string());
        protect::set_key_file((folder_ / "machine.key").string());
    }
    void TearDown() override {
        // What the services logged, for the failure's reader.
        if (HasFailure() && std::getenv("ZOV_SHOW_EVENTS")) {
            std::ifstream events(folder_ / "events");
            std::cerr << events.rdbuf();
        }
        for (const char* name : {"ZOV_EVENTLOG_FILE", "ZOV_REGISTRY_ROOT", "ZOV_PROTECT_KEY_FILE",
                                 "SystemDrive"})
            ::unsetenv(name);
        registry::set_root("");
        protect::set_key_file("");
        fs::remove_all(folder_);
    }

    void Numbers(const char* key, std::initializer_list<std::pair<const char*, std::int64_t>> values) {
        for (const auto& [name, value] : values)
            ASSERT_TRUE(registry::write_integer(kHive, key, name, value)) << name;
    }
    void Texts(const char* key, std::initializer_list<std::pair<const char*, std::string>> values) {
        for (const auto& [name, value] : values)
            ASSERT_TRUE(registry::write_string(kHive, key, name, value)) << name;
    }

    // The event log's records so far, each with its id and insertion strings.
    std::vector<Record> Records() {
        std::ifstream in(folder_ / "events");
        std::vector<Record> records;
        for (std::string line; std::getline(in, line);) {
            Record record;
            record.id = static_cast<int>(std::stoul(line.substr(2, 10), nullptr, 16));
            std::vector<std::string> fields;
            std::size_t at = 0;
            for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
                fields.push_back(line.substr(at, tab - at));
            fields.push_back(line.substr(at));
            // text, type, source, category, strings..., raw
            if (fields.size() > 5) record.strings.assign(fields.begin() + 4, fields.end() - 1);
            records.push_back(record);
        }
        return records;
    }
    bool Has(int id, const std::string& first = {}) {
        const auto records = Records();
        return std::any_of(records.begin(), records.end(), [&](const Record& r) {
            return r.id == id && (first.empty() || (!r.strings.empty() && r.strings[0] == first));
        });
    }
    int Count(int id) {
        const auto records = Records();
        return static_cast<int>(std::count_if(records.begin(), records.end(),
                                              [&](const Record& r) { return r.id == id; }));
    }

    fs::path folder_;
};

}  // namespace svctest
