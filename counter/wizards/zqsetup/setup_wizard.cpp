#include "setup_wizard.h"

#include <algorithm>
#include <cstdlib>

#include "definitions.h"
#include "modem_setup.h"
#include "setup_strings.h"
#include "win32/message_box.h"

namespace zqsetup {
namespace {

constexpr int kSplitCards[kSplitRows] = {3, 4, 5, 6, 7};
constexpr int kPrivateCards[kSplitRows] = {12, 13, 14, 15, 16};

int Ask(const std::string& text, unsigned style) {
    return win32::message_box({}, text, SetupString(111), style);
}

int IndexOf(const std::vector<std::string>& list, const std::string& value) {
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

std::string CodeAt(const std::vector<std::string>& codes, int index) {
    return index >= 0 && index < static_cast<int>(codes.size())
               ? codes[static_cast<std::size_t>(index)]
               : std::string("-");
}

}  // namespace

std::string PageTitle(WizardPage page) {
    const std::string base = "VANDRELL Setup Wizard";
    switch (page) {
        case WizardPage::kSelection:
            return base + " - Processor Selection";
        case WizardPage::kSplit:
            return base + " - Split Dialing";
        case WizardPage::kPrivate:
            return base + " - Private Label Cards";
        case WizardPage::kProcessor:
            return base + " - Processor Setup";
        case WizardPage::kMerchant:
            return base + " - Merchant Information";
        case WizardPage::kModem:
            return base + " - Modem Setup";
        case WizardPage::kPrinter:
            return base + " - Printer Setup";
        default:
            return base;
    }
}

SetupWizard::SetupWizard(std::unique_ptr<SetupData>& data,
                         std::function<std::unique_ptr<SetupData>()> newData)
    : data_(data), newData_(std::move(newData)) {
    Enter(WizardPage::kIntro);
}

std::string SetupWizard::Title() const {
    if (page_ == WizardPage::kProcessor && !intro_ && !title_.empty()) return title_;
    return PageTitle(page_);
}

bool SetupWizard::BackEnabled() const {
    return page_ != WizardPage::kIntro && page_ != WizardPage::kClosed;
}

std::vector<std::string> SetupWizard::MissingFields() const {
    // The processor screens check these when they are shown; "Skip >>" and Back pass them by.
    std::vector<std::string> missing;
    std::vector<int> cards = {3, 4, 5, 6, 7, 8, 9};
    if (privateFlag_)
        for (int c = 12; c <= 16; ++c) cards.push_back(c);
    std::vector<std::string> creditDone;
    for (const int card : cards) {
        const std::string code = AuthOf(card);
        if (code.empty() || code == "-") continue;
        const bool credit = card >= 3 && card <= 7;
        if (credit) {
            // A credit card on an earlier card's processor takes that card's setup.
            if (std::find(creditDone.begin(), creditDone.end(), code) != creditDone.end()) continue;
            creditDone.push_back(code);
        }
        SetupData scratch = *data_;
        if (!BuildProcessorRecords(scratch, card, code)) continue;
        const Kind kind = card == 8 ? Kind::kDebit : card == 9 ? Kind::kCheck : Kind::kCredit;
        const char* kindText = card == 8    ? "Debit"
                               : card == 9  ? "Check"
                               : card >= 12 ? "Private"
                                            : "Credit";
        const std::string owner =
            std::string(kindText) + " " + FindProcessorName(scratch, code, kind);
        for (const int record : {kMerchantFieldsRecord, kPhoneFieldsRecord}) {
            const auto& fields = scratch.records[static_cast<std::size_t>(record)].fields;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const FieldRow row = RowFor(fields[i], static_cast<int>(i));
                if (row.blank || row.readOnly || FieldSizeMessage(fields[i], row.text).empty())
                    continue;
                missing.push_back(owner + ": " + fields[i].label + " (" +
                                  std::to_string(fields[i].MinimumSize()) + " to " +
                                  std::to_string(fields[i].maxLength) + " characters)");
            }
        }
    }
    return missing;
}

bool SetupWizard::ConfirmFinish() {
    const auto missing = MissingFields();
    if (missing.empty()) return true;
    std::string text = "The setup is not complete. These fields are missing or the wrong size:\n\n";
    for (const auto& m : missing) text += m + "\n";
    text += "\nPress No and go Back to enter them. Save the setup as it is?";
    return Ask(text, win32::kMbYesNo | win32::kMbIconWarning | win32::kMbDefButton2) ==
           win32::kIdYes;
}

std::string SetupWizard::AuthOf(int card) const {
    return data_->GetFieldText(card, 15).value_or("-");
}

std::string SetupWizard::Value(int record, int n) const {
    return data_->GetFieldText(record, n).value_or("");
}

std::string SetupWizard::SettleOf(int card) const {
    return data_->GetFieldText(card, 16).value_or("-");
}

void SetupWizard::Enter(WizardPage page) {
    page_ = page;
    switch (page) {
        case WizardPage::kSelection:
            LoadSelection();
            break;
        case WizardPage::kSplit:
            LoadSplit(false);
            break;
        case WizardPage::kPrivate:
            LoadSplit(true);
            break;
        case WizardPage::kProcessor:
            intro_ = !processorShown_;
            processorShown_ = true;
            if (!intro_) StartWalk();
            break;
        case WizardPage::kMerchant:
            LoadMerchant();
            break;
        case WizardPage::kModem:
            if (data_->modemNames.empty()) LoadModemList(*data_);
            if (modemList_.empty()) modemList_ = data_->modemNames;
            LoadModemPage();
            break;
        case WizardPage::kPrinter:
            LoadPrinter();
            break;
        case WizardPage::kFinish:
            // From the editor the final page is not shown: Finish at once (the page stays when
            // the merchant wants to complete the setup first).
            if (data_->startupMarker == 0 && ConfirmFinish()) {
                finished_ = true;
                page_ = WizardPage::kClosed;
            }
            break;
        default:
            break;
    }
}

bool SetupWizard::Next() {
    switch (page_) {
        case WizardPage::kIntro:
            Enter(WizardPage::kSelection);
            return true;
        case WizardPage::kSelection:
            if (!StoreSelection()) return false;
            if (selection_.split)
                Enter(WizardPage::kSplit);
            else
                Enter(privateFlag_ ? WizardPage::kPrivate : WizardPage::kProcessor);
            return true;
        case WizardPage::kSplit:
            if (!StoreSplit()) return false;
            Enter(privateFlag_ ? WizardPage::kPrivate : WizardPage::kProcessor);
            return true;
        case WizardPage::kPrivate:
            StorePrivate();
            Enter(WizardPage::kProcessor);
            return true;
        case WizardPage::kProcessor:
            if (intro_) {
                intro_ = false;
                StartWalk();
                return true;
            }
            if (!CheckScreen()) return false;
            if (!AdvanceScreen()) Enter(WizardPage::kMerchant);
            return true;
        case WizardPage::kMerchant:
            StoreMerchant();
            Enter(WizardPage::kModem);
            return true;
        case WizardPage::kModem:
            StoreModemPage();
            Enter(WizardPage::kPrinter);
            return true;
        case WizardPage::kPrinter:
            StorePrinter();
            Enter(WizardPage::kFinish);
            return true;
        case WizardPage::kFinish:
            if (!ConfirmFinish()) return false;
            finished_ = true;
            page_ = WizardPage::kClosed;
            return true;
        default:
            return false;
    }
}

// Leaving a page backwards stores it as leaving it forwards does.
bool SetupWizard::Back() {
    switch (page_) {
        case WizardPage::kSelection:
            if (!StoreSelection()) return false;
            Enter(WizardPage::kIntro);
            return true;
        case WizardPage::kSplit:
            if (!StoreSplit()) return false;
            Enter(WizardPage::kSelection);
            return true;
        case WizardPage::kPrivate:
            StorePrivate();
            Enter(WizardPage::kSelection);
            return true;
        case WizardPage::kMerchant:
            StoreMerchant();
            Enter(WizardPage::kSelection);
            return true;
        case WizardPage::kProcessor:
            if (!intro_) {
                if (!CheckScreen()) return false;
                if (card_ >= 0 && !processor_.empty() && pass_ == Pass::kProcessor) {
                    StoreProcessorRecords(*data_, card_, processor_);
                    CopyToSameProcessorCards();
                }
            }
            processorShown_ = false;
            Enter(WizardPage::kSelection);
            return true;
        case WizardPage::kModem:
            StoreModemPage();
            Enter(WizardPage::kMerchant);
            return true;
        case WizardPage::kPrinter:
            StorePrinter();
            Enter(WizardPage::kModem);
            return true;
        case WizardPage::kFinish:
            Enter(WizardPage::kPrinter);
            return true;
        default:
            return false;
    }
}

void SetupWizard::Cancel() {
    if (data_->startupMarker == 0) {
        if (backup_) data_ = std::move(backup_);
    } else if (!advanced_) {
        data_->modified = false;
    }
    page_ = WizardPage::kClosed;
}

void SetupWizard::AdvancedSetup() {
    advanced_ = true;
    Cancel();
}

// Selection page.

void SetupWizard::LoadSelection() {
    if (selectionFilled_) return;
    selectionFilled_ = true;
    SetupData& d = *data_;
    selection_.credit = d.creditNames;
    selection_.debit = d.debitNames;
    selection_.check = d.checkNames;
    selection_.creditIndex = IndexOf(d.creditCodes, d.GetFieldText(1, 11).value_or(""));
    selection_.debitIndex = IndexOf(d.debitCodes, d.GetFieldText(1, 12).value_or(""));
    selection_.checkIndex = IndexOf(d.checkCodes, d.GetFieldText(1, 13).value_or(""));
    entryIndexes_ = {selection_.creditIndex, selection_.debitIndex, selection_.checkIndex};
    privateFlag_ = false;
    for (int c : kPrivateCards)
        if (AuthOf(c) != "-") privateFlag_ = true;
    selection_.privateLabel = privateFlag_;
    const std::string credit = d.GetFieldText(1, 11).value_or("-");
    bool split = false;
    for (int c : kSplitCards)
        for (int n : {15, 16})
            if (d.GetFieldText(c, n).value_or("-") != credit) split = true;
    selection_.split = split;
    selection_.splitEnabled = !split;
    splitOnEntry_ = split;
}

void SetupWizard::ChooseProcessor(Kind kind, int index) {
    int& current = kind == Kind::kCredit  ? selection_.creditIndex
                   : kind == Kind::kDebit ? selection_.debitIndex
                                          : selection_.checkIndex;
    const int entry = entryIndexes_[static_cast<std::size_t>(kind)];
    if (entry >= 0) {
        if (Ask(SetupString(4026), win32::kMbYesNo | win32::kMbIconWarning) != win32::kIdYes)
            return;  // the list keeps its selection
        if (index != entry) {
            std::unique_ptr<SetupData> fresh = newData_ ? newData_() : nullptr;
            if (fresh) {
                fresh->startupMarker = data_->startupMarker;
                if (!backup_) backup_ = std::move(data_);
                MergeRecords(*fresh, *backup_);
                fresh->modified = true;
                data_ = std::move(fresh);
            }
        }
    }
    current = index;
}

void SetupWizard::ClickSplit(bool on) {
    if (!on && selection_.split && splitOnEntry_) {
        if (Ask(SetupString(130), win32::kMbOkCancel | win32::kMbIconQuestion) != win32::kIdOk)
            return;  // the box stays on
        SetupData& d = *data_;
        const std::string credit = d.GetFieldText(1, 11).value_or("-");
        for (int c : kSplitCards) {
            d.SetFieldText(c, 15, credit, false);
            d.SetFieldText(c, 16, credit, false);
        }
        for (auto [card, field] : {std::pair{8, 12}, std::pair{9, 13}}) {
            const std::string code = d.GetFieldText(1, field).value_or("-");
            d.SetFieldText(card, 15, code, false);
            d.SetFieldText(card, 16, code, false);
        }
        selection_.splitEnabled = true;
        splitOnEntry_ = false;
    }
    selection_.split = on;
}

void SetupWizard::ClickPrivateLabel() {
    if (!privateFlag_) {
        privateFlag_ = true;
    } else {
        privateFlag_ = false;
        data_->SetFieldText(12, 15, "-", false);
        data_->SetFieldText(12, 16, "-", false);
        data_->SetFieldText(12, 17, "~NOTSETUP", false);
    }
    selection_.privateLabel = privateFlag_;
}

bool SetupWizard::StoreSelection() {
    SetupData& d = *data_;
    const std::string credit = CodeAt(d.creditCodes, selection_.creditIndex);
    if (d.SetFieldText(1, 11, credit, true)) {
        for (int c : kSplitCards) {
            d.SetFieldText(c, 15, credit, false);
            d.SetFieldText(c, 16, credit, false);
        }
    }
    if (selection_.split && !splitOnEntry_) {
        d.SetFieldText(6, 15, "A", false);
        d.SetFieldText(6, 16, "A", false);
    }
    for (auto [field, card, codes, index] :
         {std::tuple{12, 8, &d.debitCodes, selection_.debitIndex},
          std::tuple{13, 9, &d.checkCodes, selection_.checkIndex}}) {
        const std::string code = CodeAt(*codes, index);
        if (d.SetFieldText(1, field, code, true)) {
            d.SetFieldText(card, 15, code, false);
            d.SetFieldText(card, 16, code, false);
        }
    }
    return true;
}

// Split pages.

void SetupWizard::LoadSplit(bool privateLabel) {
    bool& filled = privateLabel ? privateFilled_ : splitFilled_;
    if (filled) return;
    filled = true;
    const int* cards = privateLabel ? kPrivateCards : kSplitCards;
    for (int i = 0; i < kSplitRows; ++i) {
        splitRows_[static_cast<std::size_t>(i)].auth =
            IndexOf(data_->creditCodes, data_->GetFieldText(cards[i], 15).value_or(""));
        splitRows_[static_cast<std::size_t>(i)].settle =
            IndexOf(data_->creditCodes, data_->GetFieldText(cards[i], 16).value_or(""));
    }
}

void SetupWizard::ChooseSplit(int row, bool settlement, int index) {
    if (row < 0 || row >= kSplitRows) return;
    auto& r = splitRows_[static_cast<std::size_t>(row)];
    if (settlement) {
        r.settle = index;
    } else {
        r.auth = index;
        r.settle = index;
    }
}

bool SetupWizard::StoreSplit() {
    SetupData& d = *data_;
    bool changed = false;
    std::string last;
    // DBO first, as the other cards may settle through its settlement processor.
    for (int row : {4, 2, 3, 1, 0}) {
        const int card = kSplitCards[row];
        const auto& r = splitRows_[static_cast<std::size_t>(row)];
        const std::string settle = CodeAt(d.creditCodes, r.settle);
        const std::string auth = CodeAt(d.creditCodes, r.auth);
        changed |= d.SetFieldText(card, 16, settle, false) != 0;
        changed |= d.SetFieldText(card, 15, auth, false) != 0;
        last = auth;
        if (card == 7) continue;
        if (settle != auth && settle != d.GetFieldText(7, 16).value_or("-")) {
            Ask(SetupString(4008), win32::kMbOk | win32::kMbIconWarning);
            return false;
        }
    }
    if (AuthOf(6) == "A")
        d.SetFieldText(1, 11, "A", true);
    else if (changed)
        d.SetFieldText(1, 11, AuthOf(3), true);
    if (d.GetFieldText(1, 11).value_or("-") == "-") d.SetFieldText(1, 11, last, true);
    return true;
}

void SetupWizard::StorePrivate() {
    LoadSplit(true);
    for (int row = kSplitRows - 1; row >= 0; --row) {
        const int card = kPrivateCards[row];
        const auto& r = splitRows_[static_cast<std::size_t>(row)];
        data_->SetFieldText(card, 16, CodeAt(data_->creditCodes, r.settle), true);
        data_->SetFieldText(card, 15, CodeAt(data_->creditCodes, r.auth), true);
    }
}

// Processor page.

void SetupWizard::Skip() {
    if (page_ == WizardPage::kProcessor) Enter(WizardPage::kMerchant);
}

void SetupWizard::StartWalk() {
    cards_ = {3, 4, 5, 6, 7, 8, 9};
    if (privateFlag_)
        for (int c : kPrivateCards) cards_.push_back(c);
    cardAt_ = 0;
    card_ = -1;
    processor_.clear();
    lastCode_.clear();
    if (!NextCard()) Enter(WizardPage::kMerchant);
}

bool SetupWizard::NextCard() {
    SetupData& d = *data_;
    while (cardAt_ < cards_.size()) {
        const int card = cards_[cardAt_++];
        if (card == 8) {
            // Cards that settle elsewhere dial DBO's settlement numbers.
            for (int split : splitCards_)
                for (int n : {7, 9, 10, 12}) d.SetFieldText(split, n, Value(7, n), true);
            splitCards_.clear();
        }
        const std::string auth = AuthOf(card);
        if (auth == "-" || auth.empty()) {
            if (card <= 9) d.SetFieldText(1, card - 3, "NOTSETUP", false);
            continue;
        }
        if (card >= 3 && card <= 6 && SettleOf(card) != auth) splitCards_.push_back(card);
        if (card >= 3 && card <= 7) {
            int source = -1;
            for (int earlier = 3; earlier < card; ++earlier)
                if (AuthOf(earlier) == auth) {
                    source = earlier;
                    break;
                }
            if (source >= 0) {
                CopyCardSetup(d, card, source);
                if (!selection_.split && (lastCode_ == "A" || lastCode_ == "9"))
                    MarkCardNotSetUp(d, card == 6 ? source : card);
                if (card == 7 && SettleOf(7) != auth && StartDboSettlement()) return true;
                continue;
            }
        }
        if (StartCard(card)) return true;
    }
    card_ = -1;
    return false;
}

bool SetupWizard::StartDboSettlement() {
    card_ = 7;
    processor_ = SettleOf(7);
    pass_ = Pass::kDboSettle;
    data_->dboSplit = true;
    if (!BuildProcessorRecords(*data_, 7, processor_)) return false;
    title_ = FormatString(123, "Credit", FindProcessorName(*data_, processor_, Kind::kCredit));
    working_ = kMerchantFieldsRecord;
    nextField_ = 0;
    ShowScreen();
    return true;
}

void SetupWizard::StoreDboSettlement() {
    SetupData& d = *data_;
    std::string merchant, tail;
    for (const auto& f : d.records[kMerchantFieldsRecord].fields) merchant += f.value;
    const auto& phones = d.records[kPhoneFieldsRecord].fields;
    for (std::size_t j = 10; j < phones.size(); ++j) tail += phones[j].value;
    d.SetFieldText(1, 7, merchant, true);
    d.SetFieldText(1, 8, tail, true);
    const int fields[] = {7, 9, 10, 12};
    for (std::size_t i = 0; i < 4 && 4 + i < phones.size(); ++i)
        d.SetFieldText(7, fields[i], phones[4 + i].value, true);
}

void SetupWizard::PrefillPrivateLabel(int card) {
    SetupData& d = *data_;
    const std::string auth = AuthOf(card);
    std::string text;
    int source = -1;
    for (int c = 3; c <= 9 && source < 0; ++c)
        if (AuthOf(c) == auth && SettleOf(c) == auth) source = c, text = Value(1, c - 3);
    for (int c = 12; c < card && source < 0; ++c) {
        if (AuthOf(c) != auth) continue;
        source = c;
        const std::string f17 = Value(c, 17);
        const std::size_t tilde = f17.find('~');
        text = tilde == std::string::npos ? std::string() : f17.substr(tilde + 1);
    }
    if (source < 0) return;
    const std::string f17 = Value(card, 17);
    d.SetFieldText(card, 17, f17.substr(0, f17.find('~')) + "~" + text, true);
    for (int n = 1; n <= 14; ++n) d.SetFieldText(card, n, Value(source, n), true);
    d.SetFieldText(card, 18, Value(source, 18), true);
}

void SetupWizard::CopyToSameProcessorCards() {
    if (card_ < 3 || card_ > 7) return;
    for (int c = 3; c <= 7; ++c)
        if (c != card_ && AuthOf(c) == AuthOf(card_) && SettleOf(c) == SettleOf(card_))
            CopyCardSetup(*data_, c, card_);
}

bool SetupWizard::StartCard(int card) {
    card_ = card;
    processor_ = AuthOf(card);
    lastCode_ = processor_;
    const Kind kind = card == 8 ? Kind::kDebit : card == 9 ? Kind::kCheck : Kind::kCredit;
    const char* kindText = card == 8    ? "Debit"
                           : card == 9  ? "Check"
                           : card >= 12 ? "Private"
                                        : "Credit";
    title_ = FormatString(123, kindText, FindProcessorName(*data_, processor_, kind));
    if (card >= 12) {
        pass_ = Pass::kName;
        ShowScreen();
        return true;
    }
    pass_ = Pass::kProcessor;
    if (!BuildProcessorRecords(*data_, card, processor_)) return false;
    working_ = kMerchantFieldsRecord;
    nextField_ = 0;
    ShowScreen();
    return true;
}

void SetupWizard::ShowScreen() {
    screen_ = {};
    screenFields_ = {};
    if (pass_ == Pass::kName) {
        const FieldDefinition* f17 = data_->Field(card_, 17);
        FieldDefinition name;
        name.label = "Card Name";
        const std::string v = f17 ? f17->value : std::string();
        name.value = v.substr(0, v.find('~'));
        name.type = 1;
        name.maxLength = f17 ? f17->maxLength : 40;
        name.help = SetupString(4007);
        screenFields_[0] = name;
        screen_[0] = RowFor(name, 0);
        return;
    }
    const auto& fields = data_->records[static_cast<std::size_t>(working_)].fields;
    int slot = 0;
    int i = nextField_;
    for (; i < static_cast<int>(fields.size()) && slot < kScreenSlots; ++i) {
        const FieldRow row = RowFor(fields[static_cast<std::size_t>(i)], i);
        if (row.blank) continue;
        screenFields_[static_cast<std::size_t>(slot)] = fields[static_cast<std::size_t>(i)];
        screen_[static_cast<std::size_t>(slot++)] = row;
    }
    shownUpTo_ = i;
}

void SetupWizard::Type(int slot, const std::string& text) {
    if (slot < 0 || slot >= kScreenSlots || !screen_[static_cast<std::size_t>(slot)].shown) return;
    auto& row = screen_[static_cast<std::size_t>(slot)];
    if (row.readOnly) return;
    row.text = ApplyEntryRule(row.type, row.limit, text);
}

bool SetupWizard::CheckScreen() {
    for (int slot = 0; slot < kScreenSlots; ++slot) {
        auto& row = screen_[static_cast<std::size_t>(slot)];
        if (!row.shown || row.blank || row.readOnly) continue;
        const auto& f = screenFields_[static_cast<std::size_t>(slot)];
        const std::string message = FieldSizeMessage(f, row.text);
        if (!message.empty()) {
            Ask(message, win32::kMbOk | win32::kMbIconWarning);
            return false;
        }
        row.text = PadDigits(f, row.text);
    }
    if (pass_ == Pass::kName) return true;
    for (int slot = 0; slot < kScreenSlots; ++slot) {
        const auto& row = screen_[static_cast<std::size_t>(slot)];
        if (!row.shown || row.blank) continue;
        if (auto* f = data_->Field(working_, row.field)) f->value = row.text;
    }
    return true;
}

bool SetupWizard::AdvanceScreen() {
    SetupData& d = *data_;
    if (pass_ == Pass::kName) {
        const std::string f17 = d.GetFieldText(card_, 17).value_or("");
        const std::size_t tilde = f17.find('~');
        d.SetFieldText(card_, 17,
                       screen_[0].text + (tilde == std::string::npos ? "~" : f17.substr(tilde)),
                       true);
        pass_ = Pass::kProcessor;
        PrefillPrivateLabel(card_);
        if (BuildProcessorRecords(d, card_, processor_)) {
            working_ = kMerchantFieldsRecord;
            nextField_ = 0;
            ShowScreen();
            return true;
        }
        return NextCard();
    }
    nextField_ = shownUpTo_;
    const auto& fields = d.records[static_cast<std::size_t>(working_)].fields;
    if (nextField_ < static_cast<int>(fields.size())) {
        ShowScreen();
        return true;
    }
    if (working_ == kMerchantFieldsRecord) {
        const auto& entry = d.merchantNumbers[static_cast<std::size_t>(card_)];
        if (entry.position >= 0 && entry.position < static_cast<int>(fields.size()))
            d.merchantNumbers[static_cast<std::size_t>(card_)].text =
                fields[static_cast<std::size_t>(entry.position)].value;
        working_ = kPhoneFieldsRecord;
        nextField_ = 0;
        if (!d.records[kPhoneFieldsRecord].fields.empty()) {
            ShowScreen();
            return true;
        }
    }
    if (pass_ == Pass::kDboSettle) {
        StoreDboSettlement();
        return NextCard();
    }
    const std::string stored = pass_ == Pass::kSecond ? std::string("~") : processor_;
    StoreProcessorRecords(d, card_, stored);
    if (card_ == 7 && pass_ == Pass::kProcessor && SettleOf(7) != AuthOf(7)) {
        if (SettleOf(7) == AuthOf(3)) {
            // DBO settles through VISA's processor: VISA's data serves for it.
            d.SetFieldText(1, 7, Value(1, 0), true);
            d.SetFieldText(1, 8, Value(3, 18), true);
            for (int n : {7, 9, 10, 12}) d.SetFieldText(7, n, Value(3, n), true);
        } else if (StartDboSettlement()) {
            return true;
        }
    }
    if (card_ >= 12 && pass_ == Pass::kProcessor && BuildProcessorRecords(d, card_, "~")) {
        pass_ = Pass::kSecond;
        working_ = kMerchantFieldsRecord;
        nextField_ = 0;
        ShowScreen();
        return true;
    }
    return NextCard();
}

// Merchant, modem and printer pages.

void SetupWizard::LoadMerchant() {
    const SetupData& d = *data_;
    auto text = [&d](int n) { return d.GetFieldText(2, n).value_or(""); };
    merchant_.name = text(0);
    merchant_.address = text(1);
    merchant_.city = text(2);
    merchant_.phone = text(3);
    merchant_.description = text(20);
    merchant_.businessType = IndexOf(SetupStringList(116), text(10));
    merchant_.addressVerify = d.GetFieldFlag(2, 12).value_or(false);
}

void SetupWizard::StoreMerchant() {
    SetupData& d = *data_;
    auto cut = [](const std::string& s, std::size_t n) { return s.substr(0, n); };
    d.SetFieldText(2, 0, cut(merchant_.name, 40), true);
    d.SetFieldText(2, 1, cut(merchant_.address, 40), true);
    d.SetFieldText(2, 2, cut(merchant_.city, 35), true);
    d.SetFieldText(2, 3, cut(merchant_.phone, 35), true);
    const auto codes = SetupStringList(116);
    if (merchant_.businessType >= 0 && merchant_.businessType < static_cast<int>(codes.size()))
        d.SetFieldText(2, 10, codes[static_cast<std::size_t>(merchant_.businessType)], true);
    d.SetFieldNumber(2, 12, merchant_.addressVerify ? 1 : 0, true);
    d.SetFieldText(2, 20, cut(merchant_.description, 23), true);
}

void SetupWizard::LoadModemPage() {
    const SetupData& d = *data_;
    modem_.port = d.GetFieldText(10, 0).value_or("");
    modem_.initString = d.GetFieldText(10, 1).value_or("");
    modem_.waitSeconds = d.GetFieldNumber(10, 3).value_or(0);
    modem_.modem = -1;
    for (std::size_t i = 0; i < d.modemInits.size(); ++i)
        if (d.modemInits[i] == modem_.initString) modem_.modem = static_cast<int>(i);
}

void SetupWizard::StoreModemPage() {
    SetupData& d = *data_;
    d.SetFieldText(10, 0, modem_.port.substr(0, 48), true);
    d.SetFieldText(10, 1, modem_.initString.substr(0, 128), true);
    d.SetFieldNumber(10, 3, std::clamp(modem_.waitSeconds, 0, 999), true);
}

void SetupWizard::AutoDetect() {
    StoreModemPage();
    const int selected = DetectModem(*data_, modemList_);
    LoadModemPage();
    if (selected >= 0) modem_.modem = selected;
}

void SetupWizard::ChooseModem(int index) {
    const SetupData& d = *data_;
    // Another choice drops the detected entry.
    if (modemList_.size() > d.modemNames.size()) modemList_.resize(d.modemNames.size());
    if (index < 0 || index >= static_cast<int>(d.modemInits.size())) return;
    modem_.modem = index;
    modem_.initString = d.modemInits[static_cast<std::size_t>(index)];
}

void SetupWizard::SetPrefix(const std::string& prefix) {
    modem_.prefix = prefix.substr(0, 5);
    const std::string* listInit =
        modem_.modem >= 0 && modem_.modem < static_cast<int>(data_->modemInits.size())
            ? &data_->modemInits[static_cast<std::size_t>(modem_.modem)]
            : nullptr;
    modem_.initString = BuildDialSuffix(modem_.initString, modem_.prefix, listInit);
}

void SetupWizard::LoadPrinter() {
    const SetupData& d = *data_;
    printer_.reportPort = d.GetFieldText(10, 4).value_or("");
    printer_.receiptPort = d.GetFieldText(10, 5).value_or("");
    printer_.printerType = IndexOf(SetupStringList(119), d.GetFieldText(10, 8).value_or(""));
    printer_.receipts = d.GetFieldNumber(10, 7).value_or(0);
    printer_.shortReceipt = d.GetFieldFlag(10, 6).value_or(false);
}

void SetupWizard::StorePrinter() {
    SetupData& d = *data_;
    d.SetFieldText(10, 4, printer_.reportPort.substr(0, 45), true);
    d.SetFieldText(10, 5, printer_.receiptPort.substr(0, 45), true);
    const auto codes = SetupStringList(119);
    if (printer_.printerType >= 0 && printer_.printerType < static_cast<int>(codes.size()))
        d.SetFieldText(10, 8, codes[static_cast<std::size_t>(printer_.printerType)], true);
    d.SetFieldNumber(10, 7, std::clamp(printer_.receipts, -99, 99), true);
    d.SetFieldFlag(10, 6, printer_.shortReceipt, true);
}

}  // namespace zqsetup
