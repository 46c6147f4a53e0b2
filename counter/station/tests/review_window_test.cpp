// The batch review window on the real engine, opened by the view's command, under a virtual
// display.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/screen_templates.h"
#include "program/windows/main_window.h"
#include "registry/registry.h"
#include "review/record_match.h"
#include "review/windows/review_windows.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "win32/clock.h"
#include "win32/message_box.h"
#include "win32/resource_module.h"
#include "window_test_folder.h"

namespace station {
namespace {

namespace fs = std::filesystem;

TEST(ReviewWindow, FindsARecordAndAsksTheEngineWhetherTheStationMayChangeIt) {
    WindowTestFolder folder;
    ASSERT_NO_FATAL_FAILURE(folder.Make("zov-review"));
    const fs::path dir = folder.dir;
    std::vector<std::string>& boxes = folder.boxes;
    const fs::path previous = folder.StartInElsewhere();
    {
        CZOVgui32App app(registry::Profile("ZOVWIN20", "ZOVGUI32"));
        int status = -5;
        MainWindow* window =
            OpenStation(app, "-E " + (dir / "install").string(), fs::current_path(), status);
        ASSERT_NE(nullptr, window) << (boxes.empty() ? "" : boxes[0]);
        PendingView& view = window->View();
        // The form's pages and the engine's data directories, as the review finds them.
        const CDataFileSet* files = window->FormView().GetDataFileSet();
        ASSERT_NE(nullptr, files);
        ASSERT_FALSE(files->m_strBatchLetters.empty());
        std::string record = "\"C1\",\"4111111111111111\",\"0512\",\"1.00\"";
        for (int i = 0; i < 18; ++i) record += ",\"\"";
        std::ofstream(
            dir / "install" /
                ("vandrel" +
                 std::string(1, static_cast<char>(std::tolower(files->m_strBatchLetters[0]))) +
                 ".000"),
            std::ios::binary)
            << record << "\n"
            << "\"A12345\",\"\",\"123456\",\"A\",\"\",\"41\"\n";
        view.currentListKind = 0;

        view.OnViewCommand(kBatchReviewCommand);
        BatchReviewWindow* shown = window->ReviewWindow();
        ASSERT_NE(nullptr, shown);
        EXPECT_TRUE(shown->IsShown());
        shown->RunCommand(review_id::kFind);
        ASSERT_EQ(1, shown->List()->GetItemCount());
        EXPECT_EQ("Sale", std::string(shown->List()->GetItemText(0, 1).utf8_str()));
        // The file's state is what the engine answers about the record.
        std::string answer;
        const bool asked = LookUpStoredTransaction("4111111111111111", "123456", answer);
        const char expected = !asked || answer.size() < 2 || answer[0] != 'Y' ? 'U'
                              : answer[1] == 'Y'                              ? 'H'
                              : answer[1] == 'N'                              ? 'T'
                                                                              : 'U';
        EXPECT_EQ(std::string(1, expected), view.review->CaptureStates());

        // The settled-transaction search, over this month's history file of card letter v.
        const auto now = win32::clock::local_now();
        char name[32], date[16];
        std::snprintf(name, sizeof name, "vandrelv.%d%02d", now.year % 10, now.month);
        std::snprintf(date, sizeof date, "%02d-%02d-%04d", now.month, now.day, now.year);
        std::ofstream(dir / "install" / name, std::ios::binary)
            << record << "\n\"" << date << "\",\"10:15:00\",\"123456\",\"A\",\"\",\"41\"\n";
        view.OnViewCommand(kFindSettledCommand);
        LookupWindow* lookup = window->SettledSearchWindow();
        ASSERT_NE(nullptr, lookup);
        EXPECT_TRUE(lookup->IsShown());
        lookup->RunCommand(lookup_id::kFind);
        ASSERT_EQ(1, lookup->List()->GetItemCount());
        EXPECT_EQ("411111111111XXXX", std::string(lookup->List()->GetItemText(0, 5).utf8_str()));
        window->Close(true);
        wxTheApp->ProcessPendingEvents();
    }
    fs::current_path(previous);
    win32::set_message_box_handler({});
    registry::set_root({});
    fs::remove_all(dir);
}

}  // namespace
}  // namespace station
