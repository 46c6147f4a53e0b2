// The answer files a master station writes for a client station. Byte 0 chooses the request
// (bits 0-1: one request, the configuration check's "UI" queries, the engine version) and the
// answer capacity (bits 2-7, times four, plus one); the rest, cut at NUL bytes, are the answer
// files the fake master writes in turn (the last one again when they run out). The master takes
// the request file and answers on the bridge's waits, as the station's tests do.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "shell/station_app.h"
#include "station_harness.h"
#include "win32/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    if (size == 0) return 0;
    const unsigned choice = data[0] & 3u;
    const int capacity = static_cast<int>(data[0] >> 2) * 4 + 1;
    std::vector<std::string> answers{""};
    for (char c : zov::fuzz::Text(data + 1, size - 1)) {
        if (c == '\0')
            answers.emplace_back();
        else
            answers.back() += c;
    }

    zov::fuzz::Station s;
    const fs::path share = zov::fuzz::Station::dir() + "share/req";
    std::error_code ec;
    fs::remove_all(share, ec);
    fs::create_directories(share);
    s.frame->ChangeSettings([&](station::StationSettings& settings) {
        settings.m_bMultiUser = true;
        settings.m_nStationNumber = 7;
        settings.m_strRequestDir = share.string();
        settings.m_bMultiMerchant = true;
        settings.m_strMerchantId = "0002";
    });
    const fs::path request = share / "vandr007.req", answer = share / "vandr007.ans";
    std::size_t next = 0;
    win32::clock::set_manual_wait_hook([&] {
        if (!fs::exists(request)) return;
        fs::remove(request);
        std::ofstream(answer, std::ios::binary) << answers[next < answers.size() ? next : answers.size() - 1];
        ++next;
    });

    switch (choice) {
        case 0:
        case 3: {
            station::EngineRequest r(station::RequestText({"C1", "4111111111111111", "1227", "1.00"}),
                                     capacity, nullptr);
            s.app->SendEngineRequest(r.block(), false);
            (void)r.Answer();
            break;
        }
        case 1:
            s.app->CheckSetFile();
            break;
        case 2:
            (void)s.app->GetEngineVersion();
            break;
    }
    fs::remove_all(share, ec);
    return 0;
}
