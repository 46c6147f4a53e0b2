// A report to the screen in this process under a virtual display: its preview frame carries the
// report's name and its masked rows, and the engine cannot close until the frame is gone.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "common/odbc_connection.h"
#include "windows/report_windows.h"
#include "yvreports/report_objects.h"
#include "yvreports/report_strings.h"
#include "yvreports_fixture.h"

namespace {

class PreviewWindow : public yvreports_test::ReportsTest {};

TEST_F(PreviewWindow, ShowsTheReportUntilClosed) {
    fwd::RegisterReportStrings();
    AddTransactions();
    fwd::CODBCConnection db(fwd::WrapperVariant::kReports);
    ASSERT_EQ(0, db.Connect("TessaroDB", "tess", ""));
    fwd::CReportEngine engine;
    ASSERT_EQ(1, engine.Open());
    fwd::PreviewFrames frames;
    printengine::SetPreviewHost(&frames);
    auto report = fwd::CreateReport(fwd::kTransactionReport);
    report->InitDefaults(db);
    report->SetFromDate("07/01/1998");
    report->SetToDate("07/31/1998");
    report->SetFromTime("12:00 AM");
    report->SetToTime("11:59:59 PM");
    report->SetDestination("Screen");
    ASSERT_EQ(1, report->Run(engine, db.GetConnectionHandle(), REPORTS_DIR, nullptr));
    EXPECT_TRUE(boxes_.empty());
    auto* frame = static_cast<wxFrame*>(report->GetJob()->GetWindowHandle());
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ("Transaction", frame->GetTitle());
    wxTextCtrl* text = nullptr;
    for (auto* child : frame->GetChildren())
        if (auto* t = dynamic_cast<wxTextCtrl*>(child)) text = t;
    ASSERT_NE(nullptr, text);
    const std::string shown = text->GetValue().ToStdString();
    EXPECT_NE(std::string::npos, shown.find("************1111")) << shown;
    EXPECT_EQ(std::string::npos, shown.find("4111111111111111"));
    EXPECT_EQ(std::string::npos, shown.find("1998-08-02"));
    EXPECT_EQ(0, engine.CanClose());
    frame->Destroy();
    wxTheApp->ProcessIdle();
    EXPECT_EQ(1, engine.CanClose());
    printengine::SetPreviewHost(nullptr);
    engine.Close();
    db.Disconnect();
}

}  // namespace
