// CERTDESK as a new user meets it under a virtual display: the main window on an empty profile,
// an install as Merchant into the SQLite data source "certdesk", the merchant's chain loaded
// through the file dialog, and the browser's tables, driven by simulated mouse moves, clicks and
// keys.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/generic/filectrlg.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "certs/request_dialog.h"
#include "certs/windows/certdesk_windows.h"
#include "forward_db/data_source.h"
#include "printer/page_device.h"
#include "registry/registry.h"
#include "ui/split_bar.h"
#include "ui/window_picture.h"
#include "win32/message_box.h"

namespace {

namespace fs = std::filesystem;

std::string Pki(const std::string& name) { return std::string(SETPKI_DIR "/") + name + ".der"; }

std::string Slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string U(const wxString& text) { return std::string(text.utf8_str()); }

template <class Done>
bool RunUntil(Done done) {
    for (int i = 0; i < 4000 && !done(); ++i) wxTheApp->Yield(true);
    return done();
}

// A click where the user would click: at `point` of the window (its middle by default), until
// the window has seen the button go down.
bool ClickAt(wxWindow* window, wxPoint point = wxDefaultPosition, int modifiers = 0, bool twice = false) {
    if (!window) return false;
    wxUIActionSimulator sim;
    bool seen = false;
    const auto down = [&](wxMouseEvent& e) {
        seen = true;
        e.Skip();
    };
    const auto pressed = [&](wxCommandEvent& e) {
        seen = true;
        e.Skip();
    };
    // A list takes its clicks in the windows inside it.
    std::vector<wxWindow*> targets = {window};
    for (wxWindow* child : window->GetChildren()) targets.push_back(child);
    for (wxWindow* t : targets) t->Bind(wxEVT_LEFT_DOWN, down);
    for (auto type : {wxEVT_BUTTON, wxEVT_CHECKBOX, wxEVT_RADIOBUTTON}) window->Bind(type, pressed);
    const wxRect r = window->GetScreenRect();
    if (point == wxDefaultPosition) point = wxPoint(r.GetWidth() / 2, r.GetHeight() / 2);
    for (int attempt = 0; attempt < 50 && !seen; ++attempt) {
        sim.MouseMove(r.GetLeft() + point.x + attempt % 2, r.GetTop() + point.y);
        for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
        if (modifiers & wxMOD_CONTROL) sim.KeyDown(WXK_CONTROL);
        if (modifiers & wxMOD_SHIFT) sim.KeyDown(WXK_SHIFT);
        if (twice)
            sim.MouseDblClick();
        else
            sim.MouseClick();
        if (modifiers & wxMOD_SHIFT) sim.KeyUp(WXK_SHIFT);
        if (modifiers & wxMOD_CONTROL) sim.KeyUp(WXK_CONTROL);
        for (int i = 0; i < 200 && !seen; ++i) wxTheApp->Yield(true);
    }
    for (wxWindow* t : targets) t->Unbind(wxEVT_LEFT_DOWN, down);
    for (auto type : {wxEVT_BUTTON, wxEVT_CHECKBOX, wxEVT_RADIOBUTTON}) window->Unbind(type, pressed);
    for (int i = 0; i < 50; ++i) wxTheApp->Yield(true);
    return seen;
}

wxTextCtrl* Edit(wxWindow& dialog, int id) { return dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id)); }

// Typed into the box as keys, once the box has the focus.
bool TypeInto(wxTextCtrl* edit, const std::string& text) {
    if (!edit) return false;
    edit->SetFocus();
    if (!RunUntil([&] { return wxWindow::FindFocus() == edit; })) return false;
    edit->SelectAll();
    wxUIActionSimulator sim;
    sim.Text(text.c_str());
    return RunUntil([&] { return U(edit->GetValue()) == text; });
}

bool PressEnter(wxWindow* window) {
    window->SetFocus();
    if (!RunUntil([&] { return wxWindow::FindFocus() == window; })) return false;
    wxUIActionSimulator sim;
    sim.Char(WXK_RETURN);
    for (int i = 0; i < 100; ++i) wxTheApp->Yield(true);
    return true;
}

// The file dialog's file list and its name box.
wxGenericFileCtrl* FileControl(wxDialog& dialog) {
    for (wxWindow* w : dialog.GetChildren())
        if (auto* f = dynamic_cast<wxGenericFileCtrl*>(w)) return f;
    return nullptr;
}
wxTextCtrl* FileNameBox(wxGenericFileCtrl& files) {
    for (wxWindow* w : files.GetChildren())
        if (auto* t = dynamic_cast<wxTextCtrl*>(w)) return t;
    return nullptr;
}

// What the user does in each dialog, in order: a step waits for its dialog (by id or title)
// to be shown modally, then acts on it. A step's action may open the next dialog, whose step
// then runs inside it.
class Script {
  public:
    using Act = std::function<void(wxDialog&)>;
    Script() { wxTheApp->Bind(wxEVT_IDLE, &Script::OnIdle, this); }
    ~Script() { wxTheApp->Unbind(wxEVT_IDLE, &Script::OnIdle, this); }
    void Then(int id, Act act) { steps_.push_back({id, {}, std::move(act)}); }
    void Then(const std::string& title, Act act) { steps_.push_back({0, title, std::move(act)}); }
    bool Done() const { return steps_.empty(); }
    std::size_t Left() const { return steps_.size(); }

  private:
    struct Step {
        int id;
        std::string title;
        Act act;
    };
    void OnIdle(wxIdleEvent& event) {
        event.Skip();
        if (steps_.empty()) return;
        for (wxWindow* top : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(top);
            // A dialog whose step is running waits for that step to end.
            if (!dialog || dialog == acting_ || !dialog->IsModal() || !dialog->IsShown()) continue;
            const Step& s = steps_.front();
            if (s.id ? dialog->GetId() != s.id : U(dialog->GetTitle()) != s.title) continue;
            Act act = std::move(steps_.front().act);
            steps_.pop_front();
            wxDialog* outer = acting_;
            acting_ = dialog;
            act(*dialog);
            acting_ = outer;
            return;
        }
        event.RequestMore();
    }
    std::deque<Step> steps_;
    wxDialog* acting_ = nullptr;
};

// Mouse moves over the install dialog's seed region until `count` more were taken.
void MoveOverSeedRegion(wxDialog& dialog, int count) {
    auto* gauge = dynamic_cast<wxGauge*>(dialog.FindWindow(2006));
    wxWindow* box = dialog.FindWindow(2007);
    ASSERT_TRUE(gauge && box);
    const wxRect r = box->GetScreenRect();
    wxUIActionSimulator sim;
    const int target = std::min(256, gauge->GetValue() + count);
    for (int i = 0; gauge->GetValue() < target && i < 20 * count; ++i) {
        sim.MouseMove(r.GetLeft() + 10 + (i * 7) % (r.GetWidth() - 20),
                      r.GetTop() + 20 + (i * 3) % (r.GetHeight() - 30));
        const int before = gauge->GetValue();
        for (int k = 0; k < 50 && gauge->GetValue() == before; ++k) wxTheApp->Yield(true);
    }
    EXPECT_EQ(target, gauge->GetValue());
}

class CertDeskWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "h91-certdesk-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        folder_ = pattern;
        fs::create_directory(folder_ + "/registry");
        registry::set_root(folder_ + "/registry");
        ASSERT_TRUE(forward_db::WriteDataSource(folder_, folder_ + "/certdesk.db", {"certdesk"}));
        win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes_.push_back(r.text);
            if (r.text.rfind("Are you sure you want to delete", 0) == 0) return win32::kIdYes;
            return win32::kIdOk;
        });
        frame_ = new certs::MainFrame;
        frame_->document().install_options.iterations = 1000;
        frame_->SetPosition(wxPoint(10, 10));
        frame_->Show();
        ASSERT_TRUE(RunUntil([this] { return frame_->IsShownOnScreen(); }));
    }
    void TearDown() override {
        if (frame_) Close();
        win32::set_message_box_handler({});
        fs::remove_all(folder_);
    }
    void Close() {
        frame_->Close(true);
        frame_->Destroy();
        for (int i = 0; i < 50; ++i) wxTheApp->Yield(true);
        frame_ = nullptr;
    }
    // Runs a command as the menu or toolbar sends it, with the dialogs' steps inside it.
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        frame_->ProcessWindowEvent(event);
        for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
    }
    bool Enabled(int id) {
        frame_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return frame_->GetMenuBar()->IsEnabled(id);
    }
    std::string Log() { return U(frame_->log().GetValue()); }
    bool Logged(const std::string& text) { return Log().find(text) != std::string::npos; }

    // The data-source dialog: "certdesk" picked from the list, the PIN typed, the role (Merchant
    // by default) on.
    void ChooseCertdesk(Script& script, const std::string& pin, int form = 134,
                        int role = certs::kMerchant) {
        script.Then(form, [pin, role](wxDialog& d) {
            auto* list = dynamic_cast<wxListBox*>(d.FindWindow(2031));
            ASSERT_TRUE(list);
            ASSERT_NE(wxNOT_FOUND, list->FindString("certdesk"));
            // The list is sorted; "certdesk" is its first entry here.
            ASSERT_EQ(0, list->FindString("certdesk"));
            EXPECT_TRUE(ClickAt(list, wxPoint(30, 8)));
            EXPECT_TRUE(RunUntil([&] { return U(Edit(d, 2030)->GetValue()) == "certdesk"; }));
            EXPECT_TRUE(TypeInto(Edit(d, 2001), pin));
            if (auto* button = d.FindWindow(role)) {
                EXPECT_TRUE(ClickAt(button, wxPoint(8, 8)));
            }
            EXPECT_TRUE(ClickAt(d.FindWindow(wxID_OK)));
        });
    }
    // The install dialog: root file, PIN and confirmation, the seed gathered, OK.
    void InstallDialog(Script& script, const std::string& pin, const std::string& confirmation) {
        script.Then(151, [pin, confirmation](wxDialog& d) {
            EXPECT_TRUE(TypeInto(Edit(d, 2003), Pki("root")));
            EXPECT_TRUE(TypeInto(Edit(d, 2001), pin));
            EXPECT_TRUE(TypeInto(Edit(d, 2002), confirmation));
            MoveOverSeedRegion(d, 256);
            EXPECT_TRUE(ClickAt(d.FindWindow(wxID_OK)));
        });
    }
    // Installs the test root as Merchant (or the role given) with PIN 1234.
    void InstallMerchant(int role = certs::kMerchant) {
        Script script;
        ChooseCertdesk(script, "1234", 134, role);
        InstallDialog(script, "1234", "1234");
        Command(certs::kCmdInstall);
        ASSERT_TRUE(script.Done()) << script.Left();
        ASSERT_TRUE(Logged("The installation was successful.")) << Log();
    }
    // Load Certificates: the folder typed into the file dialog, its four files selected.
    void LoadChain() {
        const std::string chain = folder_ + "/chain";
        fs::create_directory(chain);
        for (const char* n : {"bca", "gca", "mca", "merchant"})
            fs::copy_file(Pki(n), chain + "/" + n + ".der");
        Script script;
        script.Then("Select one or more certificate files to load.", [chain](wxDialog& d) {
            wxGenericFileCtrl* files = FileControl(d);
            ASSERT_TRUE(files);
            wxTextCtrl* name = FileNameBox(*files);
            ASSERT_TRUE(name);
            EXPECT_TRUE(TypeInto(name, chain + "/"));
            EXPECT_TRUE(PressEnter(name));
            wxListCtrl* list = files->GetFileList();
            ASSERT_TRUE(RunUntil([&] { return U(files->GetDirectory()) == chain; }));
            // ".." first, then the four files in name order.
            ASSERT_EQ(5, list->GetItemCount());
            wxRect first;
            list->GetItemRect(1, first);
            EXPECT_TRUE(ClickAt(list, wxPoint(first.x + 30, first.y + first.height / 2)));
            for (long i = 2; i < 5; ++i) {
                wxRect r;
                list->GetItemRect(i, r);
                EXPECT_TRUE(ClickAt(list, wxPoint(r.x + 30, r.y + r.height / 2), wxMOD_CONTROL));
            }
            auto selected = [list] {
                for (long i = 1; i < 5; ++i)
                    if (!list->GetItemState(i, wxLIST_STATE_SELECTED)) return false;
                return true;
            };
            EXPECT_TRUE(RunUntil(selected));
            EXPECT_TRUE(ClickAt(d.FindWindow(wxID_OK)));
        });
        Command(certs::kCmdLoad);
        ASSERT_TRUE(script.Done());
        ASSERT_TRUE(Logged("Finished loading certificate(s).")) << Log();
    }
    // The header's height: the item rectangles count it in already.
    static int HeaderHeight(wxListCtrl& list) {
        wxRect first;
        return list.GetItemCount() > 0 && list.GetItemRect(0, first) ? first.y : 24;
    }
    std::vector<std::string> Column(int column) {
        std::vector<std::string> cells;
        for (long i = 0; i < frame_->list().GetItemCount(); ++i)
            cells.push_back(U(frame_->list().GetItemText(i, column)));
        return cells;
    }

    std::string folder_;
    std::vector<std::string> boxes_;
    certs::MainFrame* frame_ = nullptr;
};

TEST_F(CertDeskWindow, FirstStartShowsAnEmptyCertificateTableWithTheTableCommandsGreyed) {
    EXPECT_EQ("Vostrane Certificate Manager", U(frame_->GetTitle()));
    wxListCtrl& list = frame_->list();
    EXPECT_EQ(0, list.GetItemCount());
    ASSERT_EQ(12, list.GetColumnCount());
    for (int c = 0; c < 12; ++c) EXPECT_EQ(100, list.GetColumnWidth(c)) << c;
    for (wxWindow* w : {static_cast<wxWindow*>(&list), static_cast<wxWindow*>(&frame_->log())}) {
        EXPECT_EQ("Courier", U(w->GetFont().GetFaceName()));
        EXPECT_EQ(10, w->GetFont().GetPointSize());
    }
    for (int id = certs::kCmdFirstTable; id <= certs::kCmdLastTable; id += 100) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(certs::kCmdLoadKeySet));
    EXPECT_FALSE(Enabled(certs::kCmdLoad));
    EXPECT_TRUE(Enabled(certs::kCmdInstall));
    EXPECT_FALSE(frame_->GetToolBar()->GetToolEnabled(1400));
    EXPECT_EQ("Ready", U(frame_->GetStatusBar()->GetStatusText(0)));
    EXPECT_EQ(5u, frame_->selector().GetCount());
    EXPECT_EQ("Certificate", U(frame_->selector().GetStringSelection()));

    // The log pane takes a quarter below the 6-pixel bar; dragging the bar shows the line where
    // the mouse is and the release gives the pane the height below it.
    ui::SplitView& split = frame_->split();
    EXPECT_EQ(25, split.split());
    const int height = split.GetClientSize().y;
    ASSERT_GT(height, 100);
    EXPECT_EQ(height * 75 / 100, list.GetSize().y);
    EXPECT_EQ(6, split.bar().GetSize().y);
    EXPECT_EQ(list.GetSize().y + 6, frame_->log().GetPosition().y);
    EXPECT_EQ(height, frame_->log().GetPosition().y + frame_->log().GetSize().y);
    {
        wxUIActionSimulator sim;
        const wxRect bar = split.bar().GetScreenRect();
        const wxRect view = split.GetScreenRect();
        const int release = view.y + view.height / 2;
        sim.MouseMove(bar.x + 20, bar.y + 3);
        for (int i = 0; i < 50; ++i) wxTheApp->Yield(true);
        sim.MouseDown();
        for (int i = 0; i < 50; ++i) wxTheApp->Yield(true);
        sim.MouseMove(bar.x + 20, release);
        EXPECT_TRUE(RunUntil([&] { return split.drag_line().IsShown(); }));
        EXPECT_EQ(release, split.drag_line().GetScreenRect().y);
        EXPECT_EQ(4, split.drag_line().GetSize().y);
        sim.MouseUp();
        EXPECT_TRUE(RunUntil([&] { return split.split() != 25; }));
        EXPECT_EQ((view.GetBottom() + 1 - release) * 100 / view.height, split.split());
        EXPECT_FALSE(split.drag_line().IsShown());
        EXPECT_EQ(height * (100 - split.split()) / 100, list.GetSize().y);
    }
    EXPECT_EQ((ui::SplitPlace{94, 100, 0}), ui::PlaceSplit(100, 0));
    EXPECT_EQ(0, ui::PlaceSplit(100, 100).top_height);
    EXPECT_EQ(0, ui::SplitAfterRelease(500, 520, 400));
    EXPECT_EQ(100, ui::SplitAfterRelease(500, 50, 400));

    // Stop is there only while a request runs, and clears the busy flag.
    EXPECT_FALSE(Enabled(certs::kCmdStop));
    frame_->document().transport.busy = 1;
    EXPECT_TRUE(Enabled(certs::kCmdStop));
    Command(certs::kCmdStop);
    EXPECT_EQ(0, frame_->document().transport.busy);

    Script script;
    script.Then(100, [](wxDialog& d) {
        EXPECT_EQ("About Certificate Manager", U(d.GetTitle()));
        bool version = false;
        for (wxWindow* w : d.GetChildren()) version |= U(w->GetLabel()) == "Certificate Manager Version 1.0";
        EXPECT_TRUE(version);
        EXPECT_TRUE(ClickAt(d.FindWindow(wxID_OK)));
    });
    Command(certs::kCmdAbout);
    EXPECT_TRUE(script.Done());
}

TEST_F(CertDeskWindow, InstallAsMerchantRefusesAShortSeedAndAnUnconfirmedPin) {
    Script script;
    ChooseCertdesk(script, "1234");
    script.Then(151, [this](wxDialog& d) {
        EXPECT_TRUE(TypeInto(Edit(d, 2003), Pki("root")));
        EXPECT_TRUE(TypeInto(Edit(d, 2001), "1234"));
        EXPECT_TRUE(TypeInto(Edit(d, 2002), "1235"));
        MoveOverSeedRegion(d, 5);
        EXPECT_TRUE(ClickAt(d.FindWindow(wxID_OK)));
        EXPECT_EQ(std::vector<std::string>{"Not enough random data gas been supplied."}, boxes_);
        EXPECT_TRUE(d.IsModal());
        MoveOverSeedRegion(d, 256);
        EXPECT_TRUE(ClickAt(d.FindWindow(wxID_OK)));
    });
    Command(certs::kCmdInstall);
    ASSERT_TRUE(script.Done());
    ASSERT_EQ(2u, boxes_.size());
    EXPECT_EQ("The pin number you have entered was not correctly confirmed.", boxes_[1]);
    EXPECT_FALSE(Logged("Installing Root Certificate"));
    // The data source is opened as usual and has no tables.
    EXPECT_TRUE(Logged("Finished opening data source.")) << Log();
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open((folder_ + "/certdesk.db").c_str(), &db));
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "select count(*) from sqlite_master", -1, &statement, nullptr));
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(statement));
    EXPECT_EQ(0, sqlite3_column_int(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(CertDeskWindow, NewMerchantInstallsTheRootLoadsItsChainAndBrowsesTheTables) {
    InstallMerchant();
    EXPECT_TRUE(Logged("Installing Root Certificate"));
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_EQ(0u, boxes_[0].find("Warning. All existing certificates"));
    EXPECT_EQ("certdesk - Certificate", U(frame_->GetTitle()));
    EXPECT_EQ(std::vector<std::string>{"Root CA"}, Column(2));
    LoadChain();
    ASSERT_EQ(5, frame_->list().GetItemCount());
    std::vector<std::string> shown;
    for (long i = 0; i < 5; ++i)
        shown.push_back(U(frame_->list().GetItemText(i, 2)) + "/" + U(frame_->list().GetItemText(i, 4)));
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(std::vector<std::string>({"Brand CA/Verified", "Geopolitical CA/Verified",
                                        "Merchant CA/Verified", "Merchant/Verified", "Root CA/Verified"}),
              shown);
    // What the user sees: the list over the log pane.
    const std::string shot = SHOTS_DIR "/certdesk-merchant-chain.png";
    EXPECT_TRUE(ui::SaveWindowPicture(*frame_, shot));
    EXPECT_GT(fs::file_size(shot), 1000u);

    // Three clicks on the Type header: ascending, descending, ascending.
    wxListCtrl& list = frame_->list();
    std::vector<long> first;
    for (int click = 0; click < 3; ++click) {
        EXPECT_TRUE(ClickAt(&list, wxPoint(2 * 100 + 50, HeaderHeight(list) / 2)));
        first.push_back(frame_->rows().front()[2].number);
    }
    EXPECT_EQ(std::vector<long>({0x80, 0x4000, 0x80}), first);

    // The mouse over a cell outlines that cell, and only it.
    {
        wxRect cell;
        ASSERT_TRUE(list.GetSubItemRect(2, 3, cell));
        const wxPoint over = list.ClientToScreen(wxPoint(cell.x + 30, cell.y + cell.height / 2));
        wxUIActionSimulator sim;
        sim.MouseMove(over);
        EXPECT_TRUE(RunUntil([&] { return frame_->outlined_cell() == std::pair{2L, 3L}; }));
        const wxRect outline = frame_->outline();
        EXPECT_TRUE(outline.Contains(over));
        EXPECT_EQ(list.GetColumnWidth(3), outline.width);
        sim.MouseMove(over + wxPoint(0, cell.height));
        EXPECT_TRUE(RunUntil([&] { return frame_->outlined_cell() == std::pair{3L, 3L}; }));
        EXPECT_EQ(outline.y + cell.height, frame_->outline().y);
    }

    // The value viewer shows the one cell double-clicked: the merchant's certificate.
    const long merchant = [&] {
        for (long i = 0; i < list.GetItemCount(); ++i)
            if (U(list.GetItemText(i, 2)) == "Merchant") return i;
        return -1L;
    }();
    ASSERT_GE(merchant, 0);
    std::string dump;
    {
        Script script;
        script.Then(157, [&](wxDialog& d) {
            EXPECT_EQ("Hex", U(d.GetTitle()));
            dump = U(Edit(d, 2090)->GetValue());
            EXPECT_TRUE(ClickAt(d.FindWindow(wxID_OK)));
        });
        wxRect cell;
        list.GetSubItemRect(merchant, 5, cell);
        ClickAt(&list, wxPoint(cell.x + 20, cell.y + cell.height / 2), 0, true);
        EXPECT_TRUE(RunUntil([&] { return script.Done(); }));
    }
    const std::string der = Slurp(Pki("merchant"));
    EXPECT_EQ(0u, dump.find("00000000  30 82 ")) << dump;
    EXPECT_EQ((der.size() + 15) / 16, static_cast<std::size_t>(std::count(dump.begin(), dump.end(), '\n')));

    // Save Certificate writes the bytes that were loaded.
    list.SetItemState(merchant, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                      wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    {
        Script script;
        script.Then("Save As", [this](wxDialog& d) {
            wxGenericFileCtrl* files = FileControl(d);
            ASSERT_TRUE(files);
            EXPECT_TRUE(TypeInto(FileNameBox(*files), folder_ + "/saved"));
            EXPECT_TRUE(ClickAt(d.FindWindow(wxID_OK)));
        });
        Command(certs::kCmdSave);
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(der, Slurp(folder_ + "/saved.crt"));
    EXPECT_EQ(folder_ + "/saved.crt", frame_->profile().get_string("Settings", "SaveStartDir"));

    // With Hide Unprintable Strings on, Hide Unprintable Columns takes the DER column out;
    // Type stays.
    Command(certs::kCmdHideText);
    EXPECT_EQ("...", U(list.GetItemText(0, 5)));
    Command(certs::kCmdHideColumns);
    EXPECT_EQ(0, list.GetColumnWidth(5));
    EXPECT_EQ(100, list.GetColumnWidth(2));
    Command(certs::kCmdHideColumns);
    EXPECT_EQ(100, list.GetColumnWidth(5));
    Command(certs::kCmdHideText);

    // Print: the data source, the table, then each row's columns one a line.
    printer::record_page_documents(true);
    printer::clear_recorded_page_documents();
    {
        Script script;
        script.Then("Print", [](wxDialog& d) { EXPECT_TRUE(ClickAt(d.FindWindow(wxID_OK))); });
        Command(certs::kCmdPrint);
        EXPECT_TRUE(script.Done());
    }
    const auto printed = printer::recorded_page_documents();
    printer::record_page_documents(false);
    ASSERT_EQ(1u, printed.size());
    ASSERT_FALSE(printed[0].rows.empty());
    ASSERT_GT(printed[0].rows[0].size(), 4u);
    EXPECT_EQ("certdesk", printed[0].rows[0][0]);
    EXPECT_EQ("Certificate", printed[0].rows[0][1]);
    EXPECT_EQ(0u, printed[0].rows[0][3].find(" CreationDate:"));

    // Two rows selected and deleted after the question.
    for (long i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, wxLIST_STATE_SELECTED);
    list.SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list.SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Command(certs::kCmdDelete);
    EXPECT_EQ("Are you sure you want to delete 2 record(s).", boxes_.back());
    EXPECT_EQ(3, list.GetItemCount());

    // "KeySet" from the toolbar's selector: table 400 with its view checked.
    EXPECT_TRUE(Enabled(1400));
    frame_->selector().SetSelection(2);
    wxCommandEvent choose(wxEVT_CHOICE, certs::kSelectorId);
    choose.SetInt(2);
    choose.SetEventObject(&frame_->selector());
    frame_->selector().ProcessWindowEvent(choose);
    EXPECT_EQ(400, frame_->table());
    frame_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(frame_->GetMenuBar()->IsChecked(1400));
    EXPECT_FALSE(frame_->GetMenuBar()->IsChecked(1200));
    EXPECT_EQ("certdesk - KeySet", U(frame_->GetTitle()));

    // What the program keeps: the view, the widths and the dialog fields without passwords.
    frame_->list().SetColumnWidth(2, 140);
    const registry::Profile profile("Vostrane\\QVN", "certdesk");
    Close();
    EXPECT_EQ(400, profile.get_int("Settings", "View", 0));
    EXPECT_EQ(140, profile.get_int("Column Widths", "402", 0));
    EXPECT_EQ("certdesk", profile.get_string("Dialog controls", "134-2030"));
    EXPECT_EQ("1", profile.get_string("Dialog controls", "134-2040"));
    EXPECT_EQ("none", profile.get_string("Dialog controls", "134-2019", "none"));
    EXPECT_EQ("none", profile.get_string("Dialog controls", "134-2001", "none"));
    EXPECT_EQ("none", profile.get_string("Dialog controls", "151-2001", "none"));
}

TEST_F(CertDeskWindow, AWrongPinAtOpenIsLoggedAndAWaitingMerchantReplyIsWrittenAndProcessed) {
    InstallMerchant();
    {
        Script script;
        ChooseCertdesk(script, "4321");
        Command(certs::kCmdOpen);
        ASSERT_TRUE(script.Done());
    }
    EXPECT_TRUE(Logged("*** S/PAY Error ***")) << Log();
    EXPECT_TRUE(Logged("Invalid PIN"));
    EXPECT_FALSE(Enabled(certs::kCmdLoad));

    // A reply waiting for the merchant, whose kit is not started: its data-source dialog first.
    certs::Document& document = frame_->document();
    document.reply_file = folder_ + "/pinitres.msg";
    const std::uint8_t wrapper[] = {0x30, 0x08, 0x30, 0x00, 0xA0, 0x04, 0x81, 0x02, 0x05, 0x00};
    std::copy(std::begin(wrapper), std::end(wrapper), document.reply.data.begin());
    document.reply.length = sizeof wrapper;
    document.Context(certs::kMerchant).pending = 1;
    {
        Script script;
        script.Then(156, [](wxDialog& d) {
            EXPECT_EQ("Select Merchant Data Source", U(d.GetTitle()));
            EXPECT_EQ(nullptr, d.FindWindow(certs::kMerchant));
        });
        ChooseCertdesk(script, "1234", 156);
        // The first step only looked; the dialog is the same one.
        Command(certs::kCmdProcessWaiting);
    }
    EXPECT_EQ(0, document.Context(certs::kMerchant).pending);
    EXPECT_TRUE(Logged("Merchant processing PInitRes.")) << Log();
    EXPECT_TRUE(Logged("Unimplemented"));
    EXPECT_TRUE(Enabled(certs::kCmdLoad));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(wrapper), sizeof wrapper),
              Slurp(folder_ + "/pinitres.msg"));
    struct stat st {};
    ASSERT_EQ(0, ::stat((folder_ + "/pinitres.msg").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);
}

TEST_F(CertDeskWindow, ConnectionSettingsAndTheRegistrationForm) {
    {
        Script script;
        script.Then(162, [](wxDialog& d) {
            EXPECT_FALSE(d.FindWindow(2095)->IsEnabled());
            EXPECT_TRUE(ClickAt(d.FindWindow(2094), wxPoint(8, 8)));
            EXPECT_TRUE(RunUntil([&] { return d.FindWindow(2095)->IsEnabled(); }));
            EXPECT_TRUE(TypeInto(Edit(d, 2095), "proxy.example"));
            EXPECT_TRUE(TypeInto(Edit(d, 2096), "8080"));
            EXPECT_TRUE(ClickAt(d.FindWindow(wxID_OK)));
        });
        script.Then(162, [](wxDialog& d) {
            EXPECT_TRUE(dynamic_cast<wxCheckBox*>(d.FindWindow(2094))->GetValue());
            EXPECT_EQ("proxy.example", U(Edit(d, 2095)->GetValue()));
            EXPECT_TRUE(ClickAt(d.FindWindow(wxID_CANCEL)));
        });
        Command(certs::kCmdConnection);
        Command(certs::kCmdConnection);
        EXPECT_TRUE(script.Done());
    }
    const certs::ProxySettings proxy = frame_->document().transport.proxy();
    EXPECT_EQ(1, proxy.connect);
    EXPECT_EQ("proxy.example", proxy.address);
    EXPECT_EQ("8080", proxy.port);

    std::vector<certs::FormField> fields = {{"Name", 19, "A"}, {"Street", 19, "B"}, {"Town", 30, "C"}};
    Script script;
    script.Then(145, [](wxDialog& d) {
        EXPECT_EQ(wxSize(682, 226), d.GetClientSize());
        EXPECT_EQ(160, d.FindWindow(wxID_OK)->GetPosition().y);
        EXPECT_EQ(160, d.FindWindow(wxID_CANCEL)->GetPosition().y);
        EXPECT_EQ("A", U(Edit(d, 4000)->GetValue()));
        EXPECT_TRUE(TypeInto(Edit(d, 4002), "Springfield"));
        EXPECT_TRUE(ClickAt(d.FindWindow(wxID_OK)));
    });
    EXPECT_TRUE(certs::RunRegistrationForm(frame_, frame_->profile(), fields, 4000));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ("Springfield", fields[2].value);
    EXPECT_EQ(19, fields[2].value_type);
}

}  // namespace

namespace {

// zov-setca as a child on loopback: it serves until its standard input closes.
class SetCaProcess {
  public:
    SetCaProcess() {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char program[] = SETCA_PROGRAM;
        char* argv[] = {program, nullptr};
        if (posix_spawn(&pid_, program, &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        const std::string lead = "wakeup at ";
        if (line.rfind(lead, 0) == 0) address_ = line.substr(lead.size());
    }
    ~SetCaProcess() {
        if (input_ >= 0) ::close(input_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    const std::string& address() const { return address_; }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::string address_;
};

// A loopback port nothing listens on: bound, then let go.
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

wxComboBox* Combo(wxWindow& dialog, int id) {
    return dynamic_cast<wxComboBox*>(dialog.FindWindow(id));
}

// The wake-up address form of a merchant (or the form given): the address typed, OK.
void WakeupAddress(Script& script, const std::string& address, int form = 159) {
    script.Then(form, [address](wxDialog& d) {
        EXPECT_EQ("Get Wakeup Message", U(d.GetTitle()));
        wxComboBox* box = Combo(d, certs::kWakeupAddressBox);
        ASSERT_TRUE(box);
        box->SetValue(address);
        EXPECT_TRUE(ClickAt(d.FindWindow(wxID_OK)));
    });
}

}  // namespace

TEST_F(CertDeskWindow, RequestsFetchTheWakeupMessageAndAddAKeySetWithoutAnExchange) {
    InstallMerchant();
    SetCaProcess ca;
    ASSERT_FALSE(ca.address().empty());
    {
        // Request New Certificate: the merchant's request dialog offers setca's brands.
        Script script;
        WakeupAddress(script, ca.address());
        std::vector<std::string> brands;
        std::string selected;
        bool key_set_box_enabled = true;
        script.Then(140, [&](wxDialog& d) {
            wxComboBox* brand = Combo(d, certs::kBrandBox);
            ASSERT_TRUE(brand);
            for (unsigned i = 0; i < brand->GetCount(); ++i) brands.push_back(U(brand->GetString(i)));
            selected = U(brand->GetValue());
            auto* add = dynamic_cast<wxCheckBox*>(d.FindWindow(certs::kAddNewKeySet));
            ASSERT_TRUE(add);
            EXPECT_TRUE(ClickAt(add, wxPoint(8, 8)));
            EXPECT_TRUE(RunUntil([&] { return add->GetValue(); }));
            key_set_box_enabled = d.FindWindow(certs::kKeySetBox)->IsEnabled();
            EXPECT_TRUE(ClickAt(d.FindWindow(wxID_CANCEL)));
        });
        Command(certs::kCmdRequest);
        EXPECT_TRUE(RunUntil([&] { return script.Done(); })) << Log();
        EXPECT_TRUE(Logged("Getting wakeup message from " + ca.address())) << Log();
        EXPECT_EQ((std::vector<std::string>{"Atlas", "Borealis"}), brands);
        EXPECT_EQ("Atlas", selected);
        EXPECT_FALSE(key_set_box_enabled);
        EXPECT_FALSE(frame_->document().transport.busy);
    }
    frame_->ShowTable(certs::kKeySetTable);
    const std::size_t key_sets = frame_->rows().size();
    {
        // Add New Keyset: the same address is not fetched again; the key set is added and no
        // exchange starts.
        Script script;
        WakeupAddress(script, ca.address());
        script.Then(143, [](wxDialog& d) {
            EXPECT_EQ("Add Keyset", U(d.GetTitle()));
            ASSERT_TRUE(Combo(d, certs::kMerchantAcquirerBin) && Combo(d, certs::kMerchantIdBox));
            Combo(d, certs::kMerchantAcquirerBin)->SetValue("123456");
            Combo(d, certs::kMerchantIdBox)->SetValue("merchant7");
            EXPECT_TRUE(ClickAt(d.FindWindow(wxID_OK)));
        });
        Command(certs::kCmdAddKeySet);
        EXPECT_TRUE(RunUntil([&] { return script.Done(); })) << Log();
        EXPECT_TRUE(RunUntil([&] { return frame_->table() == certs::kCertificateTable; }));
    }
    EXPECT_TRUE(Logged("Generating a new key set...")) << Log();
    EXPECT_FALSE(Logged("Starting cert request....")) << Log();
    frame_->ShowTable(certs::kKeySetTable);
    EXPECT_EQ(key_sets + 1, frame_->rows().size());
    // Remembered per form, as other dialogs keep theirs.
    EXPECT_EQ(ca.address(), frame_->profile().get_string("Dialog controls", "159-2035", ""));
}

TEST_F(CertDeskWindow, AWakeupAddressWhereNothingListensIsLoggedAsFailed) {
    InstallMerchant();
    const std::string address = "http://127.0.0.1:" + std::to_string(FreePort()) + "/wakeup";
    Script script;
    WakeupAddress(script, address);
    Command(certs::kCmdRequest);
    EXPECT_TRUE(RunUntil([&] { return script.Done() && Logged("Wakeup failed."); })) << Log();
    EXPECT_TRUE(Logged("Getting wakeup message from " + address));
    EXPECT_FALSE(frame_->document().transport.busy);
    EXPECT_TRUE(Enabled(certs::kCmdRequest));
}

namespace {

// Runs the window loop until `done` or two minutes have passed: an exchange waits on the
// authority's child process, not on a count of events.
template <class Done>
bool RunWhile(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done() && std::chrono::steady_clock::now() < end) wxTheApp->Yield(true);
    return done();
}

// The texts of every row of the list, each row's cells joined by "|".
std::vector<std::string> Rows(wxListCtrl& list) {
    std::vector<std::string> rows;
    for (long i = 0; i < list.GetItemCount(); ++i) {
        std::string row;
        for (int c = 0; c < list.GetColumnCount(); ++c) row += U(list.GetItemText(i, c)) + "|";
        rows.push_back(row);
    }
    return rows;
}

int CountRows(const std::vector<std::string>& rows, std::initializer_list<const char*> parts) {
    int n = 0;
    for (const std::string& row : rows) {
        bool all = true;
        for (const char* p : parts) all = all && row.find(p) != std::string::npos;
        n += all;
    }
    return n;
}

// One value of the first row of a query on the test data source's file.
std::string Query(const std::string& file, const std::string& sql, std::string* blob = nullptr) {
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
            value.assign(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    if (blob) *blob = value;
    return value;
}

// "Add New Keyset" clicked on in a request dialog.
void TurnOnAddNewKeySet(wxDialog& d) {
    auto* add = dynamic_cast<wxCheckBox*>(d.FindWindow(certs::kAddNewKeySet));
    ASSERT_TRUE(add);
    EXPECT_TRUE(ClickAt(add, wxPoint(8, 8)));
    EXPECT_TRUE(RunUntil([&] { return add->GetValue(); }));
}

const std::vector<std::string> kSetCaForm = {"Name on card", "Billing address", "Postal code"};

}  // namespace

TEST_F(CertDeskWindow, ACardholderRequestRunsTheExchangeThroughItsRegistrationForm) {
    InstallMerchant(certs::kCardholder);
    SetCaProcess ca;
    ASSERT_FALSE(ca.address().empty());
    frame_->ShowTable(certs::kKeySetTable);
    Script script;
    WakeupAddress(script, ca.address(), 150);
    script.Then(139, [](wxDialog& d) {
        ASSERT_TRUE(Combo(d, certs::kPanBox) && Combo(d, certs::kExpiryBox));
        TurnOnAddNewKeySet(d);
        Combo(d, certs::kPanBox)->SetValue("4111111111111111");
        Combo(d, certs::kExpiryBox)->SetValue("202912");
        EXPECT_TRUE(ClickAt(d.FindWindow(wxID_OK)));
    });
    std::vector<std::string> labels;
    script.Then(145, [&](wxDialog& d) {
        for (int i = 0; i < 3; ++i) labels.push_back(U(d.FindWindow(2057 + i)->GetLabel()));
        EXPECT_EQ(nullptr, d.FindWindow(2057 + 3));
        EXPECT_TRUE(TypeInto(Edit(d, 2000), "J Doe"));
        EXPECT_TRUE(ClickAt(d.FindWindow(wxID_OK)));
    });
    Command(certs::kCmdRequest);
    EXPECT_TRUE(RunWhile([&] {
        return script.Done() && Logged("Ending cert request.") &&
               frame_->table() == certs::kCertificateTable;
    })) << Log();
    EXPECT_TRUE(Logged("Getting wakeup message from " + ca.address()));
    EXPECT_TRUE(Logged("Processing Cardholder RegFormRes"));
    EXPECT_TRUE(Logged("Certificate issued."));
    EXPECT_EQ(kSetCaForm, labels);
    EXPECT_EQ(1, CountRows(Rows(frame_->list()), {"|Cardholder|", "|Verified|"}))
        << ::testing::PrintToString(Rows(frame_->list()));

    // The issued certificate, saved as DER, verifies against the test chain as PEM.
    std::string der;
    Query(folder_ + "/certdesk.db",
          "select certificateasn1 from Cert where certtype = 32768 and subjectname not like '% CA'",
          &der);
    ASSERT_FALSE(der.empty());
    std::ofstream(folder_ + "/issued.der", std::ios::binary) << der;
    {
        std::ofstream chain(folder_ + "/chain.pem");
        for (const char* n : {"root", "bca", "gca", "cca"})
            chain << Slurp(std::string(SETPKI_DIR "/") + n + ".pem");
    }
    const std::string verify = "openssl verify -ignore_critical -CAfile " + folder_ +
                               "/chain.pem " + folder_ + "/issued.der > " + folder_ +
                               "/verify.txt 2>&1";
    EXPECT_EQ(0, std::system(verify.c_str())) << Slurp(folder_ + "/verify.txt");
    EXPECT_EQ(folder_ + "/issued.der: OK\n", Slurp(folder_ + "/verify.txt"));

    // Neither the card number nor the expiry stayed in the profile.
    Close();
    for (const auto& entry : fs::recursive_directory_iterator(folder_ + "/registry")) {
        if (!entry.is_regular_file()) continue;
        const std::string text = Slurp(entry.path().string());
        EXPECT_EQ(std::string::npos, text.find("4111111111111111")) << entry.path();
        EXPECT_EQ(std::string::npos, text.find("139-2071")) << entry.path();
        EXPECT_EQ(std::string::npos, text.find("139-2072")) << entry.path();
    }
}

TEST_F(CertDeskWindow, AMerchantCertificateThenTheGatewaysOne) {
    InstallMerchant();
    SetCaProcess ca;
    ASSERT_FALSE(ca.address().empty());
    {
        Script script;
        WakeupAddress(script, ca.address());
        script.Then(140, [](wxDialog& d) {
            TurnOnAddNewKeySet(d);
            Combo(d, certs::kMerchantAcquirerBin)->SetValue("123456");
            Combo(d, certs::kMerchantBin)->SetValue("654321");
            Combo(d, certs::kMerchantIdBox)->SetValue("M1");
            EXPECT_TRUE(ClickAt(d.FindWindow(wxID_OK)));
        });
        std::vector<std::string> labels;
        script.Then(145, [&](wxDialog& d) {
            for (int i = 0; i < 3; ++i) labels.push_back(U(d.FindWindow(2057 + i)->GetLabel()));
            EXPECT_TRUE(Edit(d, 4000));
            EXPECT_TRUE(ClickAt(d.FindWindow(wxID_OK)));
        });
        Command(certs::kCmdRequest);
        EXPECT_TRUE(RunWhile([&] {
            return script.Done() && Logged("Ending cert request.") &&
                   frame_->table() == certs::kCertificateTable;
        })) << Log();
        EXPECT_EQ(kSetCaForm, labels);
    }
    EXPECT_EQ("acq", Query(folder_ + "/certdesk.db", "select acqcommname from MerchBrand"));
    {
        // Request Gateway: the same address is not fetched again.
        Script script;
        WakeupAddress(script, ca.address());
        script.Then(164, [](wxDialog& d) {
            EXPECT_EQ("Request Gateway", U(d.GetTitle()));
            Combo(d, certs::kBrandMerchantId)->SetValue("M1");
            EXPECT_TRUE(ClickAt(d.FindWindow(wxID_OK)));
        });
        Command(certs::kCmdGatewayCert);
        EXPECT_TRUE(RunWhile([&] { return script.Done() && Logged("Finished"); })) << Log();
    }
    EXPECT_TRUE(Logged("Starting gateway Certificate Request")) << Log();
    frame_->ShowTable(certs::kCertificateTable);
    const std::vector<std::string> rows = Rows(frame_->list());
    // The merchant's signature and key-exchange certificates, and the gateway's.
    EXPECT_EQ(2, CountRows(rows, {"cn=M1", "|Merchant|", "|Verified|"}))
        << ::testing::PrintToString(rows);
    EXPECT_EQ(1, CountRows(rows, {"Gateway 7", "|Payment gateway|", "|Verified|"}))
        << ::testing::PrintToString(rows);
}
