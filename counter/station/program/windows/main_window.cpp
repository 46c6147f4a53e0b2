#include "program/windows/main_window.h"

#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/control.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/textdlg.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>

#include "common/help_text.h"
#include "common/windows/product_bitmaps.h"
#include "dialogs/windows/about_windows.h"
#include "dialogs/windows/dialog_hooks.h"
#include "form/windows/form_menus.h"
#include "form/windows/form_window.h"
#include "form/windows/key_filter.h"
#include "form/windows/splash_window.h"
#include "form/windows/vat_rate_page.h"
#include "installments/windows/installment_windows.h"
#include "printer/printer.h"
#include "purchase/windows/purchase_windows.h"
#include "review/windows/review_windows.h"
#include "shared/exit_codes.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "ui/single_instance.h"
#include "win32/clock.h"
#include "win32/date_pictures.h"

namespace station {
namespace {

constexpr int kIndicatorPane = 3, kClockPane = 4;
// The indicator's cells, drawn 4 pixels in from the pane's left and top edges.
constexpr int kCellWidth = 28, kCellHeight = 13, kCells = 3, kCellInset = 4;

// The toolkit takes menu ids below 0x7FFF only: the framework's command ids above it travel
// under the toolkit's own ids.
constexpr std::pair<int, int> kMenuIds[] = {
    {cmd::kHelp, wxID_HELP},    {cmd::kAbout, wxID_ABOUT},    {keys::kEditUndo, wxID_UNDO},
    {keys::kEditCut, wxID_CUT}, {keys::kEditCopy, wxID_COPY}, {keys::kEditPaste, wxID_PASTE},
    {cmd::kInventory, 28922},   {cmd::kRateTable, 28923}};
int MenuIdOf(int commandId) {
    for (auto [command, menu] : kMenuIds)
        if (command == commandId) return menu;
    return commandId;
}
int CommandIdOf(int menuId) {
    for (auto [command, menu] : kMenuIds)
        if (menu == menuId) return command;
    return menuId;
}
// Menus of the bar that the screen keys change.
constexpr std::size_t kChangingMenus[] = {3, 5};
bool IsFormCommand(int id) {
    return (id >= cmd::kCredit && id <= cmd::kFourth) || id == keys::kDemoAccount ||
           id == keys::kEditUndo || id == keys::kEditCut || id == keys::kEditCopy ||
           id == keys::kEditPaste;
}
bool IsViewCommand(int id) {
    return id == kFindSettledCommand || (id >= kBatchReviewCommand && id <= keys::kPrintReceipt);
}

}  // namespace

MainWindow::MainWindow(CZOVgui32App& app, bool smallScreen)
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(S(57344).c_str()), wxPoint(0, 0),
              smallScreen ? wxSize(640, 480) : wxSize(800, 560),
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX),
      frame_(std::make_unique<CMainFrame>(app, *this)),
      clock_(this) {
    frame_->ChangeSettings([&](StationSettings& s) { s.m_bSmallScreen = smallScreen; });
    frame_->AttachView(&view_);
    BuildMenus();
    // The menu bar's mnemonics are kept out of the transaction tabs'.
    for (std::size_t i = 0; i < GetMenuBar()->GetMenuCount(); ++i)
        view_.menuBarTexts.push_back(std::string(GetMenuBar()->GetMenuLabel(i).utf8_str()));
    view_.m_menus = ReadFormMenus(*GetMenuBar(), &CommandIdOf);
    for (std::size_t n : kChangingMenus) shownMenus_.push_back(FormMenuSignature(view_.m_menus[n]));
    InstallDialogHooks(this, *frame_, view_, &CommandIdOf);
    InstallVatRateHook(this, *frame_, view_);
    SetInventoryExtraPage(AddVatRatePage);
    CreateStatusBar(5);
    const int widths[5] = {-1, 40, 40, kCellWidth + 2 * kCellInset, 90};
    GetStatusBar()->SetStatusWidths(5, widths);
    SetStatusText("CAP", 1);
    SetStatusText("NUM", 2);
    CreateIndicator();
    CreateMainToolBar();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    log_ = new wxTextCtrl(this, 6411, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                          wxTE_MULTILINE | wxTE_READONLY);
    form_ = new FormWindow(this, view_);
    form_->onFieldHelp = [this](int controlId) { ShowFieldHelp(controlId); };
    // The form takes what room there is; the log keeps a few lines.
    log_->SetMinSize(wxSize(-1, 4 * log_->GetCharHeight()));
    sizer->Add(form_, 1, wxEXPAND);
    sizer->Add(log_, 0, wxEXPAND | wxALL, 4);
    SetSizer(sizer);
    view_.onLogChanged = [this] { ShowLog(); };
    view_.onFormChanged = [this] {
        CallAfter([this] {
            form_->Rebuild();
            ShowInstallments();
            ShowChangedMenus();
            Layout();
            FitToForm();
        });
    };

    Bind(wxEVT_MENU, &MainWindow::OnMenu, this);
    Bind(wxEVT_UPDATE_UI, &MainWindow::OnUpdateMenu, this);
    Bind(wxEVT_CLOSE_WINDOW, &MainWindow::OnClose, this);
    Bind(wxEVT_TIMER, &MainWindow::OnTick, this);
    Bind(wxEVT_MENU_HIGHLIGHT, [](wxMenuEvent& event) {
        if (event.GetMenuId() == wxID_SEPARATOR || event.GetMenuId() == wxID_NONE) return;
        ShowHelpText(CHelpText::GetMenuHelpId(CommandIdOf(event.GetMenuId())));
    });
    clock_.Start(1000);
    AttachReviewWindows();
    // The form becoming active again puts the review and lookup dialogs away.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        event.Skip();
        if (!event.GetActive()) return;
        view_.OnActivateView();
        if (reviewWindow_ && reviewWindow_->IsShown()) reviewWindow_->Hide();
        if (lookupWindow_ && lookupWindow_->IsShown()) lookupWindow_->Hide();
    });
    ShowSplashFor(this);
}

MainWindow::~MainWindow() {
    view_.onLogChanged = nullptr;
    view_.onFormChanged = nullptr;
    delete form_;
    form_ = nullptr;
    // The installments form it shows is the view's.
    delete installments_;
    installments_ = nullptr;
}

void MainWindow::ShowInstallments() {
    const bool shown = view_.CurrentListKind() == 3 && view_.InstallmentsForm();
    if (shown && !installments_) {
        installments_ = new InstallmentsWindow(this, *view_.InstallmentsForm());
        GetSizer()->Insert(1, installments_, 4, wxEXPAND);
        // Each tab's tip, as the form's own tabs have theirs.
        wxNotebook* tabs = installments_->Tabs();
        tabs->Bind(wxEVT_MOTION, [this, tabs](wxMouseEvent& event) {
            event.Skip();
            const int tab = tabs->HitTest(event.GetPosition());
            const wxString tip =
                tab < 0 ? wxString() : wxString::FromUTF8(view_.TabTooltip(3, tab).c_str());
            if (tabs->GetToolTipText() != tip) tabs->SetToolTip(tip);
        });
    }
    if (installments_) installments_->Show(shown);
    form_->Show(!shown);
}

void MainWindow::AttachReviewWindows() {
    view_.onReviewShown = [this](int id) {
        if (id == kFindSettledCommand) {
            if (!view_.lookup) return;
            if (!lookupWindow_) lookupWindow_ = new LookupWindow(this, *view_.lookup);
            lookupWindow_->ShowModel();
            lookupWindow_->CentreOnParent();
            lookupWindow_->Show(true);
            return;
        }
        if (!view_.review) return;
        if (!reviewWindow_) reviewWindow_ = new BatchReviewWindow(this, *view_.review);
        reviewWindow_->ShowModel();
        reviewWindow_->CentreOnParent();
        reviewWindow_->Show(true);
    };
    for (int id : {cmd::kImport, cmd::kExport})
        frame_->dialogHooks[id] = [this, id] {
            CImportExportDlg model(id == cmd::kExport, &view_);
            model.OnInitDialog();
            ImportExportWindow dialog(this, model, id == cmd::kExport);
            dialog.ShowModal();
        };
}

void MainWindow::BuildMenus() {
    auto* file = new wxMenu;
    file->Append(cmd::kSettle, "&Settle batch...");
    file->AppendCheckItem(cmd::kOffLineMode, "&Off-line mode");
    file->AppendSeparator();
    file->Append(wxID_EXIT, "E&xit");
    auto* edit = new wxMenu;
    edit->Append(MenuIdOf(keys::kEditUndo), "&Undo");
    edit->AppendSeparator();
    edit->Append(MenuIdOf(keys::kEditCut), "Cu&t");
    edit->Append(MenuIdOf(keys::kEditCopy), "&Copy");
    edit->Append(MenuIdOf(keys::kEditPaste), "&Paste");
    auto* view = new wxMenu;
    view->AppendCheckItem(cmd::kCredit, "&Credit");
    view->AppendCheckItem(cmd::kDebit, "&Debit");
    view->AppendCheckItem(cmd::kCheck, "C&heck guarantee");
    view->AppendCheckItem(cmd::kFourth, "&Installments");
    view->AppendSeparator();
    view->Append(keys::kDemoAccount, "De&mo card");
    // Menu 3: the transmission commands of processors that transmit groups come in at the
    // separator.
    auto* batch = new wxMenu;
    batch->Append(kBatchReviewCommand, "Re&view batch...");
    batch->Append(kCheckOutPickCommand, "&Check-out from a pre-authorization...");
    batch->Append(keys::kDelete, "&Delete transaction");
    batch->Append(keys::kStopEditing, "S&top editing");
    batch->Append(keys::kSave, "Sa&ve transaction");
    batch->Append(keys::kPrintReceipt, "&Print receipt");
    batch->Append(kFindSettledCommand, "&Find settled transaction...");
    batch->Append(cmd::kImport, "&Import transactions...");
    batch->Append(cmd::kExport, "E&xport transactions...");
    batch->AppendSeparator();
    batch->Append(cmd::kDeleteOffLineGroup, "Delete &off-line group...");
    batch->Append(cmd::kSubstationTest, "Substation te&st...");
    auto* reports = new wxMenu;
    reports->Append(cmd::kCreditReport, "&Credit report...");
    reports->Append(cmd::kDebitReport, "&Debit report...");
    reports->Append(cmd::kCheckReport, "C&heck guarantee report...");
    reports->Append(cmd::kSettleReport, "&Settlement report...");
    reports->Append(cmd::kOffLineGroupReport, "&Off-line group report...");
    reports->Append(cmd::kLastGroupReport, "&Last group report...");
    reports->Append(cmd::kDuplicatesReport, "D&uplicates report...");
    // Menu 5: the purchase-card and VAT tools of the screen keys come in at its end.
    auto* setup = new wxMenu;
    setup->Append(cmd::kSettings, "&Settings...");
    setup->Append(cmd::kReceiptPrinter, "&Receipt printer...");
    setup->Append(cmd::kReportPrinter, "Re&port printer...");
    setup->Append(cmd::kPasswordSetup, "Pass&words...");
    setup->Append(cmd::kCustomers, "&Customers...");
    setup->AppendSeparator();
    setup->Append(cmd::kMerchantList, "&Merchants...");
    setup->Append(cmd::kBatchNumber, "&Batch number...");
    setup->Append(cmd::kInstallments, "&Installment file...");
    setup->AppendSeparator();
    setup->Append(cmd::kClearBatch, "C&lear batch...");
    setup->AppendSeparator();
    setup->Append(MenuIdOf(cmd::kInventory), wxString::FromUTF8(S(15063).c_str()));
    auto* help = new wxMenu;
    help->Append(MenuIdOf(cmd::kHelp), "&Help\tF1");
    help->AppendCheckItem(cmd::kToolTips, "&Tooltips");
    help->AppendCheckItem(cmd::kHelpPane, "Help &pane");
    help->Append(cmd::kTipOfTheDay, "Tip of the &day...");
    help->Append(MenuIdOf(cmd::kAbout), "About VANDRELL...");
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(edit, "&Edit");
    bar->Append(view, "&View");
    bar->Append(batch, "&Batch");
    bar->Append(reports, "&Reports");
    bar->Append(setup, "&Setup");
    bar->Append(help, "&Help");
    SetMenuBar(bar);
}

void MainWindow::ShowChangedMenus() {
    for (std::size_t i = 0; i < std::size(kChangingMenus); ++i) {
        const std::size_t n = kChangingMenus[i];
        if (n >= view_.m_menus.size()) continue;
        std::string shown = FormMenuSignature(view_.m_menus[n]);
        if (shown == shownMenus_[i]) continue;
        ApplyFormMenu(*GetMenuBar(), n, view_.m_menus[n], &MenuIdOf);
        shownMenus_[i] = std::move(shown);
    }
}

void MainWindow::CreateMainToolBar() {
    // Ten buttons in groups; a missing bitmap leaves the frame without a toolbar.
    constexpr int kSeparator = 0;
    constexpr int kSlots[] = {
        cmd::kCredit,         cmd::kDebit, cmd::kCheck,         kSeparator,   kBatchReviewCommand,
        kCheckOutPickCommand, kSeparator,  cmd::kOffLineMode,   cmd::kFourth, kSeparator,
        cmd::kImport,         kSeparator,  keys::kPrintReceipt, kSeparator,   cmd::kHelp};
    constexpr int kImageWidth = 42, kImageHeight = 35, kImages = 10;
    const std::vector<wxBitmap> images = StripFrames(LoadProductBitmap(SplashPictureFolder(), 130),
                                                     kImageWidth, kImageHeight, kImages);
    if (images.size() != kImages) return;
    wxToolBar* bar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
    bar->SetToolBitmapSize(wxSize(kImageWidth, kImageHeight));
    std::size_t image = 0;
    for (const int id : kSlots) {
        if (id == kSeparator) {
            bar->AddSeparator();
            continue;
        }
        const std::string label = MenuText(id);
        wxString tip = wxString::FromUTF8(label.c_str());
        tip.Replace("&", "");
        tip = tip.BeforeFirst('\t');
        bar->AddTool(MenuIdOf(id), tip, images[image++], tip);
    }
    bar->Realize();
}

void MainWindow::CreateIndicator() {
    indicatorCells_ =
        StripFrames(LoadProductBitmap(SplashPictureFolder(), 132), kCellWidth, kCellHeight, kCells);
    if (indicatorCells_.size() != kCells) return;
    wxStatusBar* bar = GetStatusBar();
    indicator_ = new wxStaticBitmap(bar, wxID_ANY, indicatorCells_[0]);
    // Drawn again after the bar moved, once the bar laid out its panes.
    bar->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        PlaceIndicator();
    });
    PlaceIndicator();
}

void MainWindow::PlaceIndicator() {
    wxRect pane;
    if (!indicator_ || !GetStatusBar()->GetFieldRect(kIndicatorPane, pane)) return;
    indicator_->SetSize(pane.x + kCellInset, pane.y + kCellInset, kCellWidth, kCellHeight);
}

void MainWindow::DrawStatusIndicator(int state) {
    if (!indicator_ || !GetStatusBar()->IsShown()) return;
    if (state < 0 || state >= kCells) return;
    indicator_->SetBitmap(indicatorCells_[static_cast<std::size_t>(state)]);
    indicator_->Update();
}

void MainWindow::ShowPopupMenu(const std::vector<PopupItem>& entries) {
    wxMenu menu;
    for (const PopupItem& entry : entries)
        menu.Append(MenuIdOf(entry.commandId), wxString::FromUTF8(entry.text.c_str()));
    wxPoint where = ScreenToClient(form_->GetScreenPosition());
    where.y -= 5;
    if (popupHook)
        popupHook(menu, where);
    else
        PopupMenu(&menu, where);
}

void MainWindow::OnMenu(wxCommandEvent& event) {
    if (event.GetId() == wxID_EXIT) {
        Close();
        return;
    }
    const int id = CommandIdOf(event.GetId());
    if (IsViewCommand(id)) {
        view_.OnViewCommand(id);
        return;
    }
    if (IsFormCommand(id) && view_.OnAcceleratorCommand(id)) {
        form_->Rebuild();
        return;
    }
    frame_->OnCommand(id);
}

void MainWindow::OnUpdateMenu(wxUpdateUIEvent& event) {
    const int id = event.GetId();
    if (id == wxID_EXIT) return;
    // Windows that reach here by their ids (the form's controls and panels, the frame itself)
    // are no commands of the frame: only menus and the toolbar are.
    if (dynamic_cast<wxWindow*>(event.GetEventObject()) &&
        !dynamic_cast<wxToolBarBase*>(event.GetEventObject())) {
        event.Skip();
        return;
    }
    const int command = CommandIdOf(id);
    if (IsViewCommand(command)) {
        event.Enable(view_.ViewCommandEnabled(command));
        return;
    }
    if (command >= keys::kEditCopy && command <= keys::kEditUndo) {
        event.Enable(view_.EditCommandEnabled(command));
        return;
    }
    if (command == keys::kDemoAccount) {
        event.Enable(view_.CurrentListKind() >= 0);
        return;
    }
    const CommandState state = frame_->UpdateCommand(command);
    event.Enable(state.enabled);
    if (event.IsCheckable()) event.Check(state.checked);
}

void MainWindow::OnClose(wxCloseEvent&) {
    if (startingUp_) {
        closeAfterStartUp_ = true;
        return;
    }
    view_.SaveInstallmentFile();
    if (!settingsSaved_) frame_->WriteSettings();
    settingsSaved_ = true;
    clock_.Stop();
    RemoveStationKeyFilter();
    Destroy();
}

bool MainWindow::EndStartUp() {
    startingUp_ = false;
    if (!closeAfterStartUp_) return true;
    Close(true);
    return false;
}

void MainWindow::CloseFrame() {
    settingsSaved_ = true;
    Close(true);
}

void MainWindow::OnTick(wxTimerEvent&) {
    if (ui::take_stop_request()) {
        Close(true);
        return;
    }
    if (ui::take_raise_request()) RestoreFrame();
    const auto now = win32::clock::local_now();
    const std::string clock =
        showTime_ ? win32::format_time_picture(frame_->Settings().m_strTimeFormat, now)
                  : win32::format_date_picture(frame_->Settings().m_strDateFormat, now);
    SetStatusText(wxString::FromUTF8(clock.c_str()), kClockPane);
    view_.ClockTick(now.minute, frame_->Settings().m_bMultiUser,
                    [this] { CallAfter([this] { frame_->OnAutoSettlement(); }); });
}

void MainWindow::FitToForm() {
    const wxSize limit = wxGetClientDisplayRect().GetSize() - (GetSize() - GetClientSize());
    // The notebook's own estimate of its tabs' height may be short: the shown page tells.
    for (int round = 0; round < 2 && form_ && form_->IsShown(); ++round) {
        wxSize needed = GetSizer()->GetMinSize();
        needed.IncTo(GetClientSize() + form_->PageShortfall());
        needed.DecTo(limit);
        if (needed == GetClientSize()) break;
        SetClientSize(needed);
        Layout();
    }
}

void MainWindow::ShowLog() {
    log_->ChangeValue(wxString::FromUTF8(view_.StatusLog().c_str()));
    if (form_) form_->ShowLists();
}

void MainWindow::SetStatusPane(const std::string& text) {
    SetStatusText(wxString::FromUTF8(text.c_str()), 0);
    GetStatusBar()->Update();
}

void MainWindow::BeginWaitCursor() {
    if (busy_++ == 0) wxBeginBusyCursor();
}

void MainWindow::EndWaitCursor() {
    if (busy_ > 0 && --busy_ == 0) wxEndBusyCursor();
}

void MainWindow::PumpMessagesFor(int) {
    if (wxTheApp) wxTheApp->Yield(true);
}

std::string MainWindow::MenuText(int commandId) const {
    const wxMenuBar* bar = GetMenuBar();
    const wxMenuItem* item = bar ? bar->FindItem(MenuIdOf(commandId)) : nullptr;
    return item ? std::string(item->GetItemLabel().utf8_str()) : std::string();
}

bool MainWindow::ShowHelpFile(const std::string& path, std::string& why, const HelpPage* page) {
    const std::string title = std::string(GetTitle().utf8_str()) + " help";
    if (!page) return help_.Show(this, path, title, why);
    const ui::HelpTopic topic{page->key, page->title, page->lines};
    return help_.Show(this, path, title, why, &topic);
}

void MainWindow::ShowFieldHelp(int controlId) {
    const CHelpText help(GetResourceModuleName(), &view_);
    const int helpId = help.GetHelpIdForControl(controlId);
    const HelpPage page{"field" + std::to_string(helpId),
                        CHelpText::GetFirstLine(help.GetTipText(helpId)),
                        CHelpText::SplitLines(help.GetHelpText(helpId))};
    frame_->ShowHelp(&page);
}

void MainWindow::RestoreFrame() {
    Iconize(false);
    Show(true);
    Raise();
}

bool MainWindow::ChooseQueue(std::string& queue) {
    const std::vector<std::string> queues = printer::spooler_queues();
    if (!queues.empty()) {
        wxArrayString names;
        for (const auto& q : queues) names.Add(wxString::FromUTF8(q.c_str()));
        wxSingleChoiceDialog choice(this, "Printer queue of the system's spooler:", "Printer setup",
                                    names);
        if (choice.ShowModal() != wxID_OK) return false;
        queue = queues[static_cast<std::size_t>(choice.GetSelection())];
        return true;
    }
    wxTextEntryDialog dialog(this, "Printer queue of the system's spooler:", "Printer setup");
    if (dialog.ShowModal() != wxID_OK || dialog.GetValue().Trim().Trim(false).empty()) return false;
    queue = std::string(dialog.GetValue().Trim().Trim(false).utf8_str());
    return true;
}

MainWindow* OpenStation(CZOVgui32App& app, const std::string& rest, const std::string& currentDir,
                        int& exitStatus) {
    exitStatus = counter::kStationStartFailed;
    if (!AskApplicationPassword(app.Profile())) return nullptr;
    app.ParseCommandLine(rest);

    auto* window = new MainWindow(app, false);
    CMainFrame& frame = window->Frame();
    app.Attach(&frame, &window->View(), window);
    window->BeginStartUp();
    auto fail = [&] {
        app.Attach(nullptr, nullptr, nullptr);
        window->Destroy();
        return nullptr;
    };
    frame.LoadSettings();
    frame.StartCardReader();
    window->Show(true);
    InstallStationKeyFilter();
    frame.ChangeSettings([&](StationSettings& s) { s.m_strProgramDir = currentDir; });
    app.CompleteWorkDir(currentDir);
    if (!app.SetFileExists() && !app.HandleMissingSetFile()) return fail();
    if (!app.StartEngine()) return fail();
    // Closed while it started: the program ends as after a close.
    if (!window->EndStartUp()) {
        exitStatus = 0;
        return window;
    }
    if (!frame.Settings().m_bMultiUser) frame.ShowStatusMessage(S(12124));
    window->RestoreFrame();
    // Start-up is complete before the tip shows.
    window->CallAfter([window] { ShowTipAtStartup(window, window->Frame()); });
    exitStatus = 0;
    return window;
}

}  // namespace station
