// The main of the test programs that open windows. Under a virtual display nobody answers a
// modal box, so nothing may raise one: log messages go to standard error (a failed step fails
// through the test's own assertion instead of a box shown at exit) and a toolkit assertion is
// printed and fails the run instead of asking what to do.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/log.h>

#include <cstdio>

namespace {

bool toolkitAsserted = false;

void PrintToolkitAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                        const wxString& msg) {
    std::fprintf(stderr, "%s:%d: %s: toolkit assertion \"%s\" failed: %s\n", file.utf8_str().data(),
                 line, func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
    toolkitAsserted = true;
    ADD_FAILURE() << "toolkit assertion " << cond.utf8_str().data();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) return 1;
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxSetAssertHandler(PrintToolkitAssert);
    wxTheApp->CallOnInit();
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result != 0 || toolkitAsserted ? 1 : 0;
}
