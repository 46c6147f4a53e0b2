#pragma once
// A copy of the sample installation whose host, on the modem line, is the simulated one; the
// copy's files can be edited before the first request.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../sample_installation.h"
#include "hostsim/hostsim.h"
#include "serial/port_names.h"
#include "win32/clock.h"

namespace zov::testing {

struct SampleHostTest : SampleInstallationTest {
    hostsim::Simulator simulator;

    void Start(hostsim::HostScript host) {
        hostsim::ModemScript modem;
        modem.OnOtherDial(hostsim::DialOutcome::Connect("2400"), std::move(host));
        Start(std::move(modem));
    }
    // A modem of the test's own (its dial outcomes call after call).
    void Start(hostsim::ModemScript modem) {
        ASSERT_TRUE(simulator.ok()) << simulator.error();
        serial::set_port_path(1, simulator.slave_path());
        win32::clock::set_manual_wait_hook([this] { simulator.WaitIdle(); });
        ASSERT_TRUE(simulator.StartModem(std::move(modem)));
    }
    void TearDown() override {
        simulator.Stop();
        win32::clock::set_manual_wait_hook({});
        serial::clear_port_paths();
        SampleInstallationTest::TearDown();
    }
    static std::string Answer(const std::string& request) {
        Request r(request, 128);
        r.run();
        return r.answer();
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces the first `from` in the copy's file by `to`.
    void Edit(const std::string& name, const std::string& from, const std::string& to) const {
        std::string text = Read(name);
        const auto at = text.find(from);
        ASSERT_NE(std::string::npos, at) << name << ": " << from;
        text.replace(at, from.size(), to);
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << text;
    }
};

}  // namespace zov::testing
