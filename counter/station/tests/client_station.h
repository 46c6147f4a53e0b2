#pragma once
// A multi-user client station's surroundings for the window tests: its folder, its settings,
// and its master played through the request directory.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "form/card_swipe_input.h"
#include "jet/jet.h"
#include "registry/profile.h"
#include "registry/registry.h"
#include "shell/station_strings.h"
#include "win32/clock.h"
#include "win32/message_box.h"
#include "window_test_folder.h"

namespace station {

// Runs the event loop until done() holds, for a bounded number of rounds; done() at the end.
template <class Done>
bool RunUntil(Done done) {
    for (int i = 0; i < 2000 && !done(); ++i) wxTheApp->Yield(true);
    return done();
}

// A client station (number 3) on a copy of the sample installation; the master takes each
// request file and answers it at once: the start questions from a table, each sale with the
// next of `saleAnswers` ("N" when none is left), each correction with "YOK".
struct ClientStation {
    WindowTestFolder folder;
    std::filesystem::path share, previous;
    std::vector<std::string> seen;
    std::deque<std::string> saleAnswers;

    // Run under ASSERT_NO_FATAL_FAILURE. `templateChanges`: SQL run after the product's
    // template text when the station's template database is built for this station.
    void Make(const std::string& prefix, const std::string& templateChanges = {}) {
        ASSERT_NO_FATAL_FAILURE(folder.Make(prefix));
        share = folder.dir / "share";
        std::filesystem::create_directories(share);
        registry::Profile settings("ZOVWIN20", "ZOVGUI32");
        settings.write_string(S(11640), S(11644), "ON");
        settings.write_int(S(11640), S(11645), 3);
        settings.write_string(S(11640), S(11646), share.string());
        settings.write_string(S(11640), S(11648), "F");
        win32::clock::use_manual({2026, 12, 28, 10, 0, 0, 1}, 100000);
        win32::clock::set_manual_wait_hook([this] { Answer(); });
        if (templateChanges.empty()) {
            previous = folder.StartInElsewhere();
        } else {
            std::ifstream in(std::filesystem::path(ZOV_STATION_DATA_DIR) / "vandrell.sql",
                             std::ios::binary);
            std::string error;
            ASSERT_TRUE(jet::Database::Build(
                (folder.dir / "elsewhere" / "vandrell.mdb").string(),
                std::string(std::istreambuf_iterator<char>(in), {}) + templateChanges, &error))
                << error;
            previous = std::filesystem::current_path();
            std::filesystem::current_path(folder.dir / "elsewhere");
        }
        ResetWedgeCapture();
    }

    void Answer() {
        static const std::map<std::string, std::string> settings = {
            {"\"UI\",\"11\"", "YR"},      {"\"UI\",\"26\"", "Y1000000"},
            {"\"UI\",\"12\"", "Y1"},      {"\"UI\",\"32\"", "YV"},
            {"\"UI\",\"33\"", "Y-"},      {"\"UI\",\"34\"", "Y-"},
            {"\"UI\",\"56\"", "Y1"},      {"\"UI\",\"29\"", "Y0"},
            {"\"UI\",\"27\"", "Y0"},      {"\"UI\",\"28\"", "Y0"},
            {"\"UI\",\"30\"", "Y0"},      {"\"UI\",\"1\"", "YSHOP"},
            {"\"UI\",\"2\"", "YMAIN ST"}, {"\"UI\",\"3\"", "YTOWN"},
            {"\"UI\",\"4\"", "YTHANKS"}};
        const std::filesystem::path request = share / "vandr003.req",
                                    reply = share / "vandr003.ans";
        if (!std::filesystem::exists(request)) return;
        std::ifstream in(request, std::ios::binary);
        std::string line, answer = "N";
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            seen.push_back(line);
            if (const auto it = settings.find(line); it != settings.end()) {
                answer = it->second;
            } else if (line.rfind("\"C1\",", 0) == 0) {
                answer = saleAnswers.empty() ? "N" : saleAnswers.front();
                if (!saleAnswers.empty()) saleAnswers.pop_front();
            } else if (line.rfind("\"TU\",", 0) == 0) {
                answer = "YOK";
            }
        }
        in.close();
        std::filesystem::remove(request);
        std::ofstream(reply, std::ios::binary) << "\"" << answer << "\"\r\n";
    }

    std::vector<std::string> Sent(const std::string& code) const {
        std::vector<std::string> lines;
        for (const std::string& line : seen)
            if (line.rfind("\"" + code + "\",", 0) == 0) lines.push_back(line);
        return lines;
    }

    ~ClientStation() {
        std::filesystem::current_path(previous);
        win32::clock::set_manual_wait_hook({});
        win32::clock::use_real();
        win32::set_message_box_handler({});
        registry::set_root({});
        std::filesystem::remove_all(folder.dir);
    }
};

}  // namespace station
