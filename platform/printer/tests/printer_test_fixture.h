#pragma once
// The printer tests' folder: a temporary folder that is also the print jobs' TMPDIR, the
// spooler command put back afterwards, and a stand-in spooler that keeps its arguments and job.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "printer/printer.h"

namespace printer_testing {

namespace fs = std::filesystem;

inline std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Printer : ::testing::Test {
    fs::path dir;
    std::vector<std::string> previous_command;

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "zov-printer-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(tmpl.data()));
        dir = tmpl;
        previous_command = printer::spooler_command();
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    void TearDown() override {
        printer::set_spooler_command(previous_command);
        ::unsetenv("TMPDIR");
        fs::remove_all(dir);
    }

    // A stand-in spooler that keeps its arguments and the job's text beside itself.
    fs::path StandIn(int exit_code) {
        fs::path script = dir / "lp";
        std::ofstream(script) << "#!/bin/sh\n"
                              << "d=\"$(dirname \"$0\")\"\n"
                              << "printf '%s\\n' \"$@\" > \"$d/args\"\n"
                              << "for last; do :; done\n"
                              << "cat \"$last\" > \"$d/job\"\n"
                              << "exit " << exit_code << "\n";
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }

    std::size_t WorkFiles() const {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("zov-print-", 0) == 0) ++n;
        return n;
    }
};

}  // namespace printer_testing
