#pragma once
// The setup wizard without its windows: the pages in their order, what each loads from and
// stores into the set-file data, the navigation between them, and the processor page's walk
// over the cards with the screens of each card's processor.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "field_rows.h"
#include "setup_data.h"

namespace zqsetup {

enum class WizardPage {
    kIntro,
    kSelection,
    kSplit,
    kPrivate,
    kProcessor,
    kMerchant,
    kModem,
    kPrinter,
    kFinish,
    kClosed
};

inline constexpr int kScreenSlots = 8;
inline constexpr int kSplitRows = 5;

// The page's title (its dialog caption).
std::string PageTitle(WizardPage page);

class SetupWizard {
  public:
    // data: the application's data, which a new processor choice replaces; newData makes a
    // fresh one with its definitions loaded.
    SetupWizard(std::unique_ptr<SetupData>& data,
                std::function<std::unique_ptr<SetupData>()> newData);

    WizardPage Page() const { return page_; }
    std::string Title() const;
    // The buttons the page enables.
    bool BackEnabled() const;
    bool FinishShown() const { return page_ == WizardPage::kFinish; }

    // The fields of the set-up cards' processors that their screens would refuse, one line
    // each ("Credit <processor>: <label> (<minimum> to <maximum> characters)").
    std::vector<std::string> MissingFields() const;

    // Next (Finish on the final page); false when the page refused (a message was shown).
    // Finish with fields missing lists them and asks whether to save all the same.
    bool Next();
    bool Back();
    void Cancel();
    // The final page's "Advanced Setup ..." button: the editor instead of finishing.
    void AdvancedSetup();
    bool AdvancedEditor() const { return advanced_; }
    // Whether the wizard ended with Finish.
    bool Finished() const { return finished_; }

    // Selection page.
    struct Selection {
        std::vector<std::string> credit, debit, check;  // processor names
        int creditIndex = -1, debitIndex = -1, checkIndex = -1;
        bool split = false, splitEnabled = true, privateLabel = false;
    };
    const Selection& GetSelection() const { return selection_; }
    // Chooses a list entry (-1 none); asks string 4026 when the list had a choice on entry.
    void ChooseProcessor(Kind kind, int index);
    void ClickSplit(bool on);
    void ClickPrivateLabel();

    // Split pages: row 0-4 VISA, MasterCard, NOVUS, American Express, DBO (private label page:
    // Other 1 to 5). An authorization choice selects the same settlement entry.
    struct SplitRow {
        int auth = -1, settle = -1;
    };
    const std::array<SplitRow, kSplitRows>& SplitRows() const { return splitRows_; }
    void ChooseSplit(int row, bool settlement, int index);

    // Processor page: the introduction (first showing) or up to eight fields.
    bool ShowsIntroduction() const { return intro_; }
    void Skip();  // "Skip >>": straight to the merchant page
    const std::array<FieldRow, kScreenSlots>& Screen() const { return screen_; }
    void Type(int slot, const std::string& text);
    int Card() const { return card_; }

    // Merchant, modem and printer pages.
    struct Merchant {
        std::string name, address, city, phone, description;
        int businessType = -1;  // index in string 117
        bool addressVerify = false;
    };
    struct Modem {
        int modem = -1;  // index in the modem list
        std::string port, initString, prefix;
        int waitSeconds = 0;
    };
    struct Printer {
        std::string reportPort, receiptPort;
        int printerType = -1;  // index in string 120
        int receipts = 0;
        bool shortReceipt = false;
    };
    Merchant& MerchantPage() { return merchant_; }
    Modem& ModemPage() { return modem_; }
    Printer& PrinterPage() { return printer_; }
    // Modem page: a list choice takes the modem's init string; the prefix edits the dial part.
    void ChooseModem(int index);
    void SetPrefix(const std::string& prefix);
    // Stores the modem page into record 10 and loads it again (around an auto-detection).
    void StoreModemPage();
    void LoadModemPage();
    // "Auto Detect": the page is stored, the modem looked for, its entry selected, the page
    // loaded again from record 10.
    void AutoDetect();
    // The modem page's list: the modem list and, after a detection, the detected entry.
    const std::vector<std::string>& ModemList() const { return modemList_; }

    SetupData& Data() { return *data_; }

  private:
    void Enter(WizardPage page);
    bool ConfirmFinish();
    void LoadSelection();
    bool StoreSelection();
    void LoadSplit(bool privateLabel);
    bool StoreSplit();
    void StorePrivate();
    void LoadMerchant();
    void StoreMerchant();
    void StorePrinter();
    void LoadPrinter();

    // Processor page walk.
    void StartWalk();
    bool NextCard();
    bool StartCard(int card);
    void ShowScreen();
    bool CheckScreen();
    bool AdvanceScreen();
    std::string AuthOf(int card) const;
    std::string SettleOf(int card) const;
    std::string Value(int record, int n) const;
    bool StartDboSettlement();
    void StoreDboSettlement();
    void PrefillPrivateLabel(int card);
    void CopyToSameProcessorCards();

    std::unique_ptr<SetupData>& data_;
    std::function<std::unique_ptr<SetupData>()> newData_;
    std::unique_ptr<SetupData> backup_;
    WizardPage page_ = WizardPage::kIntro;
    bool advanced_ = false, finished_ = false;
    bool selectionFilled_ = false, splitFilled_ = false, privateFilled_ = false;
    bool processorShown_ = false;
    Selection selection_;
    std::array<int, 3> entryIndexes_{-1, -1, -1};
    bool splitOnEntry_ = false;
    std::array<SplitRow, kSplitRows> splitRows_{};
    bool privateFlag_ = false;

    // Processor page.
    bool intro_ = true;
    std::vector<int> cards_;
    std::size_t cardAt_ = 0;
    int card_ = -1;
    std::string processor_;
    int working_ = kMerchantFieldsRecord;
    int nextField_ = 0;
    enum class Pass { kName, kProcessor, kSecond, kDboSettle } pass_ = Pass::kProcessor;
    std::vector<int> splitCards_;  // credit cards settling elsewhere, for DBO's phone fields
    std::string lastCode_;
    std::array<FieldRow, kScreenSlots> screen_{};
    std::array<FieldDefinition, kScreenSlots> screenFields_{};
    int shownUpTo_ = 0;
    std::string title_;

    Merchant merchant_;
    Modem modem_;
    Printer printer_;
    std::vector<std::string> modemList_;
};

}  // namespace zqsetup
