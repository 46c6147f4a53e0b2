#pragma once
// The extensions' tests: a temporary registry and event log, the extension mounted on a loopback
// host, and curl as the client.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "web/extension_host.h"
#include "web/tests/curl.h"

namespace jlttest {

struct HttpReply {
    int status = 0;
    std::string head, body;
    bool Has(const std::string& line) const {
        return head.find(line + "\r\n") != std::string::npos;
    }
};

class ExtensionTest : public ::testing::Test {
  protected:
    void Mount(const char* library) {
        std::string pattern = (std::filesystem::temp_directory_path() / "jltext-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        folder_ = pattern;
        ::setenv("ZOV_EVENTLOG_FILE", (folder_ / "events").c_str(), 1);
        registry::set_root((folder_ / "registry").string());
        std::string error;
        ASSERT_TRUE(web::MountExtension(host_, "/ext", library, &error)) << error;
        ASSERT_TRUE(host_.Start());
    }
    void TearDown() override {
        host_.Stop();
        ::unsetenv("ZOV_EVENTLOG_FILE");
        registry::set_root("");
        std::filesystem::remove_all(folder_);
    }
    // One request; curl's own options (a body, a header) in arguments.
    HttpReply Get(const std::string& query, const std::string& arguments = "") {
        const std::string out =
            webtest::Curl(arguments + " 'http://127.0.0.1:" + std::to_string(host_.port()) +
                          "/ext?" + query + "'");
        HttpReply reply;
        const std::size_t end = out.find("\r\n\r\n");
        reply.head = out.substr(0, end == std::string::npos ? out.size() : end + 2);
        reply.body = end == std::string::npos ? "" : out.substr(end + 4);
        if (out.size() > 12) reply.status = std::atoi(out.substr(9, 3).c_str());
        return reply;
    }
    // The events logged since the last call, as "<type letter> <id>".
    std::vector<std::string> Events() {
        std::ifstream in(folder_ / "events");
        std::vector<std::string> events;
        for (std::string line; std::getline(in, line);)
            events.push_back(line.substr(0, 1) + " " +
                             std::to_string(std::stoul(line.substr(2, 10), nullptr, 16)));
        in.close();
        std::filesystem::remove(folder_ / "events");
        return events;
    }
    std::string EventText() {
        std::ifstream in(folder_ / "events");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path folder_;
    web::CgiHost host_;
};

}  // namespace jlttest
