#include "setup_editor.h"

#include "setup_strings.h"
#include "win32/message_box.h"

namespace zqsetup {
namespace {

constexpr int kTabRecords[kEditorTabs] = {1, 2, 0, 8, 9, 10, 17};
constexpr int kCardRecords[] = {3, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16};

int Ask(const std::string& text, unsigned style) {
    return win32::message_box({}, text, "ZQSETUP", style);
}

}  // namespace

SetupEditor::SetupEditor(CSetupApp& app) : app_(app) {}

int SetupEditor::TabRecord(int tab) const {
    if (tab < 0 || tab >= kEditorTabs) return -1;
    return tab == kCardTab ? CardRecord(card_) : kTabRecords[tab];
}

std::string SetupEditor::TabCaption(int tab) const {
    if (!data_ || tab < 0 || tab >= kEditorTabs) return {};
    return data_->records[static_cast<std::size_t>(kTabRecords[tab])].name;
}

std::vector<std::string> SetupEditor::CardList() const {
    std::vector<std::string> list{"ALL"};
    for (std::size_t i = 1; i < std::size(kCardRecords); ++i)
        list.push_back(data_ ? data_->records[static_cast<std::size_t>(kCardRecords[i])].name
                             : std::string());
    return list;
}

int SetupEditor::CardRecord(int card) const {
    if (card < 0 || card >= static_cast<int>(std::size(kCardRecords))) return 3;
    return kCardRecords[card];
}

bool SetupEditor::Open(const std::string& path) {
    Commit();
    if (auto& start = app_.StartData()) {
        data_ = std::move(start);
        path_ = path;
        modified_ = data_->modified;
    } else {
        auto fresh = app_.NewData();
        if (!fresh) return false;
        SetFileLock& lock = app_.Lock();
        if (!lock.IsOpen() || lock.Path() != path) {
            lock.Close(false);
            if (!lock.Open(path)) {
                Ask(FormatString(4024, path), win32::kMbOk | win32::kMbIconError);
                return false;
            }
        }
        std::string bytes;
        lock.Read(bytes);
        fresh->ReadSetFile(bytes);
        data_ = std::move(fresh);
        path_ = path;
        modified_ = false;
    }
    tab_ = 0;
    card_ = kCardAll;
    Show();
    return true;
}

bool SetupEditor::New() {
    Commit();
    data_.reset();
    app_.Lock().Close(false);
    data_ = app_.NewData();
    path_.clear();
    modified_ = false;
    tab_ = 0;
    card_ = kCardAll;
    Show();
    return data_ != nullptr;
}

bool SetupEditor::Save(const std::string& path) {
    if (!data_) return false;
    SetFileLock& lock = app_.Lock();
    const std::string target = path.empty() ? path_ : path;
    if (target.empty()) return false;
    if (!lock.IsOpen() || lock.Path() != target) {
        lock.Close(false);
        if (!lock.Open(target)) {
            Ask(FormatString(4024, target), win32::kMbOk | win32::kMbIconError);
            return false;
        }
    }
    Commit();
    if (!app_.Save(*data_)) return false;
    path_ = target;
    modified_ = false;
    Show();
    return true;
}

void SetupEditor::Close() {
    Commit();
    data_.reset();
    app_.Lock().Close(false);
}

void SetupEditor::SelectTab(int tab) {
    Commit();
    if (tab < 0 || tab >= kEditorTabs) return;
    tab_ = tab;
    Show();
}

void SetupEditor::SelectCard(int card) {
    Commit();
    if (card < 0 || card >= static_cast<int>(std::size(kCardRecords))) return;
    card_ = card;
    Show();
}

void SetupEditor::Show() {
    rows_ = {};
    firstFocus_ = -1;
    focus_ = -1;
    if (!data_) return;
    const int record = TabRecord(tab_);
    const int first = tab_ == kCardTab ? 1 : 0;
    if (tab_ == kCardTab) {
        rows_[0].shown = true;
        rows_[0].label = SetupString(115);  // beside it the card list, no edit box
    }
    const auto& fields = data_->records[static_cast<std::size_t>(record)].fields;
    int slot = first;
    for (std::size_t i = 0; i < fields.size() && slot < kEditorSlots; ++i) {
        if (fields[i].flags & kFlagHidden) continue;
        FieldRow row = RowFor(fields[i], static_cast<int>(i));
        const bool all = tab_ == kCardTab && card_ == kCardAll;
        if (all && (slot == 1 || slot >= 18)) row = FieldRow{};
        if (row.shown && firstFocus_ < 0 && fields[i].flags == 0) firstFocus_ = slot;
        rows_[static_cast<std::size_t>(slot)] = row;
        ++slot;
    }
}

void SetupEditor::Type(int slot, const std::string& text) {
    if (slot != focus_) Commit();
    focus_ = slot;
    typed_ = text;
}

void SetupEditor::StoreAll(int position, const std::string& text) {
    const std::string credit = data_->GetFieldText(1, 11).value_or("");
    for (int card = 3; card <= 7; ++card) {
        for (int n : {15, 16}) {
            if (data_->GetFieldText(card, n).value_or("") != credit) {
                Ask(SetupString(4012), win32::kMbOk | win32::kMbIconWarning);
                return;
            }
        }
    }
    bool changed = false;
    if (credit != "A" && credit != "9") {
        for (int card = 3; card <= 7; ++card)
            changed |= data_->SetFieldText(card, position, text, false) != 0;
    } else {
        changed = data_->SetFieldText(3, position, text, false) != 0;
    }
    if (changed) modified_ = true;
}

void SetupEditor::Commit() {
    if (focus_ < 0 || !data_) {
        focus_ = -1;
        return;
    }
    const int slot = focus_;
    focus_ = -1;
    const std::string text = typed_;
    typed_.clear();
    const int position = slot - (tab_ == kCardTab ? 1 : 0);
    if (position < 0) return;
    if (tab_ == kCardTab && card_ == kCardAll) {
        StoreAll(position, text);
        Show();
        return;
    }
    if (data_->SetFieldText(TabRecord(tab_), position, text, false)) modified_ = true;
    rows_[static_cast<std::size_t>(slot)].text = text;
}

std::string SetupEditor::Help(int slot) const {
    if (!data_ || slot < 0 || slot >= kEditorSlots || !rows_[static_cast<std::size_t>(slot)].shown)
        return {};
    const int field = rows_[static_cast<std::size_t>(slot)].field;
    const auto* f = data_->Field(TabRecord(tab_), field);
    return f ? f->help : std::string();
}

void SetupEditor::WizardRan(bool changed) {
    if (changed) modified_ = true;
    Show();
}

bool SetupEditor::QueryClose() {
    Commit();
    if (!modified_) return true;
    if (path_.empty()) {
        // Saving under a new name is the window's part; without it the user confirms.
        return Ask(SetupString(4023), win32::kMbYesNo | win32::kMbIconQuestion) == win32::kIdYes;
    }
    const int answer =
        Ask(SetupString(4002) + " " + path_, win32::kMbYesNoCancel | win32::kMbIconQuestion);
    if (answer == win32::kIdCancel) return false;
    if (answer == win32::kIdYes) return Save();
    return true;
}

}  // namespace zqsetup
