#pragma once
// The batch and transmission commands' dialogs: reset a batch number, clear the open batch into
// history, delete a card type's batch, send a file by Ymodem, choose an off-line group's files.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace station {

class CMainFrame;

// The card types the engine supports, each with the last four characters of its answer.
using CardTypes = std::vector<std::pair<char, std::string>>;

// The card type list of the batch-number and delete-batch dialogs, filled from the view's card
// type query (empty when it failed); the first letter is chosen.
struct CardTypeChoice {
    CardTypes types;
    int selected = -1;
    void Load(CMainFrame& frame);
    // The four characters the engine reported for the chosen letter.
    std::string Current() const;
    char Letter() const;
};

// Each OK below answers 0 when the dialog closed (endDialog ran, then the request) or the
// message that kept it open.
using EndDialog = std::function<void()>;

// "U1": the card type's batch gets the new number (sent as typed, stripped).
unsigned BatchNumberOk(CMainFrame& frame, char cardType, const std::string& number,
                      const EndDialog& endDialog = {});
// The OK number is required; after an accepted request the list is reloaded.
unsigned ClearBatchOk(CMainFrame& frame, const std::string& okNumber,
                      const EndDialog& endDialog = {});
// Asks first (15053); No keeps the dialog open (answered as 15053).
unsigned DeleteBatchOk(CMainFrame& frame, char cardType,
                      const EndDialog& endDialog = {});
// The path is required, the telephone number at least 7 characters.
unsigned YmodemSendOk(CMainFrame& frame, const std::string& path, const std::string& telephone,
                      const EndDialog& endDialog = {});

// The off-line group's files: the default file, or an input and a results path.
struct OffLineGroupFiles {
    bool defaultFile = true;
    std::string input, results;
    unsigned OnOk();
};
// Command 31798 after the files dialog's OK.
void TransmitOffLineGroup(CMainFrame& frame, const OffLineGroupFiles& files);

}  // namespace station
