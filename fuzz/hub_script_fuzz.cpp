// The script interpreter on a fuzzed 'ScrP' resource and the bytes its line receives.
// Input: a 16-bit little-endian count n, n bytes that arrive on the line (a few at a time),
// then the script. The engine runs as the hub, so configuration errors do not wait for a user;
// a script that loops without reading is ended as a user would end it, by closing the call.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "base/engine_state.h"
#include "host.h"
#include "line/connection.h"
#include "shared/plugin_file.h"
#include "win32/clock.h"

namespace {

class FuzzLine : public orlen::CConnection {
  public:
    std::string arrived;
    std::size_t at = 0;

    bool IsOpen() const override { return open_; }
    void Idle() override { win32::clock::advance_ms(20); }
    int Read(std::uint8_t* buffer, std::int32_t& count, std::int32_t,
             const orlen::KeepWaiting&) override {
        std::int32_t n = 0;
        while (n < count && n < 7 && at < arrived.size())
            buffer[n++] = static_cast<std::uint8_t>(arrived[at++]);
        count = n;
        if (n == 0) Idle();
        return 0;
    }
};

std::string PluginWithScript(const std::uint8_t* data, std::size_t size) {
    if (size > 32767) size = 32767;
    std::string file(44, '\0');
    std::memcpy(file.data(), "ScrP", 4);
    file[4] = 1;
    file[6] = static_cast<char>(size & 0xFF);
    file[7] = static_cast<char>(size >> 8);
    std::memcpy(file.data() + 12, "Fuzzed", 6);
    file.append(reinterpret_cast<const char*>(data), size);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::size_t lineBytes = static_cast<std::size_t>(data[0] | (data[1] << 8));
    data += 2;
    size -= 2;
    if (lineBytes > size) lineBytes = size;

    win32::clock::use_manual({2026, 12, 29, 10, 30, 0, 2});
    orlen::FreePluginResources();
    orlen::ResetEngineState();
    orlen::E().engineMode = 1;
    orlen::PluginResources().LoadBytes(PluginWithScript(data + lineBytes, size - lineBytes));
    {
        FuzzLine line;
        line.arrived.assign(reinterpret_cast<const char*>(data), lineBytes);
        line.ReserveBuffers(512, 512);
        const orlen::Byte empty[1] = {0};
        orlen::ShowProgressWindow(nullptr, empty, 0);

        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> hold(lock);
            if (!done.wait_for(hold, std::chrono::milliseconds(300), [&] { return finished; }))
                orlen::CloseProgressWindow();
        });
        line.RunScriptResource(1);
        {
            std::lock_guard<std::mutex> hold(lock);
            finished = true;
        }
        done.notify_one();
        watchdog.join();
    }
    orlen::FreePluginResources();
    orlen::ResetEngineState();
    win32::clock::use_real();
    return 0;
}
