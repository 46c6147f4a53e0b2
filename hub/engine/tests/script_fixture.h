#pragma once
// A connection whose line is a pair of byte strings, a host that records what it is shown, and
// a fixture that runs scripts of a plug-in built in memory under the manual clock.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/engine_state.h"
#include "host.h"
#include "line/connection.h"
#include "plugin_builder/plugin_builder.h"
#include "script/script.h"
#include "shared/plugin_file.h"
#include "tests/base_fixture.h"
#include "win32/clock.h"

namespace orlen::testing {

// Each written packet lets the next reply arrive; reads give what has arrived, `chunk` bytes at
// most at a time. Idle moves the manual clock on as a serial line's 20 ms sleep does.
class ScriptedLine : public CConnection {
  public:
    bool Open() override {
        ++opens;
        return CConnection::Open();
    }
    void Close() override {
        ++closes;
        CConnection::Close();
    }
    bool IsOpen() const override { return open_; }
    void Idle() override { win32::clock::advance_ms(20); }
    int Read(std::uint8_t* buffer, std::int32_t& count, std::int32_t, const KeepWaiting&) override {
        std::int32_t n = 0;
        while (n < count && n < chunk && !arrived.empty()) {
            buffer[n++] = static_cast<std::uint8_t>(arrived.front());
            arrived.erase(0, 1);
        }
        count = n;
        return 0;
    }
    void Write(const std::uint8_t* data, std::int32_t length, int, bool mask) override {
        sent.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
        writes.emplace_back(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
        masked.push_back(mask);
        if (!replies.empty()) {
            arrived += replies.front();
            replies.pop_front();
        }
    }

    std::string arrived;              // bytes waiting to be read
    std::deque<std::string> replies;  // one arrives after each write
    std::int32_t chunk = 1 << 20;
    std::string sent;
    std::vector<std::string> writes;
    std::vector<bool> masked;
    int opens = 0;
    int closes = 0;
};

// Records the progress texts; without a user it closes the window once an error text waits,
// as the engine driver does.
class RecordingHost : public Host {
  public:
    bool HasProgressWindow() override { return window; }
    void CreateProgressWindow(const std::string& caption) override {
        window = true;
        captions.push_back(caption);
    }
    void DestroyProgressWindow() override { window = false; }
    void SetProgressText(const Byte* text) override {
        texts.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    void PumpMessages() override {
        ++pumps;
        if (ScriptErrorWaiting()) CloseProgressWindow();
    }
    void PrintReceiptCopy(CTransaction*) override { ++receipts; }

    std::string LastText() const { return texts.empty() ? std::string() : texts.back(); }

    bool window = false;
    std::vector<std::string> captions;
    std::vector<std::string> texts;
    int pumps = 0;
    int receipts = 0;
};

// A freshly started client engine (EngineTest's folder, clock and boxes) with the recording
// host and a scripted line.
class EngineFixture : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        FreePluginResources();
        SetHost(&host);
        E().engineMode = 2;
        linePtr = std::make_unique<ScriptedLine>();
    }
    void TearDown() override {
        linePtr.reset();
        FreePluginResources();
        EngineTest::TearDown();
    }
    void Load(const builder::PluginFile& file) { PluginResources().LoadBytes(file.bytes()); }
    // Runs script 1 (with the others of `file`) on `line` as an agency run shows it: the
    // progress window open while it runs.
    void RunScript(const builder::Script& script, builder::PluginFile file = {}) {
        RunScriptBytes(script.bytes(), std::move(file));
    }
    void RunScriptBytes(const std::string& script, builder::PluginFile file = {}) {
        file.Add("ScrP", 1, "Test", script);
        Load(file);
        line().ReserveBuffers(512, 512);
        const Byte empty[1] = {0};
        ShowProgressWindow(nullptr, empty, 1);
        line().RunScriptResource(1);
    }
    ScriptedLine& line() { return *linePtr; }
    std::int32_t Register(int n) { return line().Registers().numeric[n - 1]; }
    std::string StringRegister(int n) {
        const std::uint8_t* s = line().Registers().strings[n - 1];
        return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
    }

    RecordingHost host;
    std::unique_ptr<ScriptedLine> linePtr;
};

}  // namespace orlen::testing
