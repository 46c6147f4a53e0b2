#pragma once
// Answers the acquirer dialogs without a display, for unattended runs: each answer names the
// dialog's template and what is typed into it, as "202:bin=123456,mid=42,tid=001,002" (OK
// pressed after the ids were added) or "205:cancel". Dialogs take the answers of their template
// in order; a dialog left without one is cancelled. Boxes the dialogs show take the message box
// sink's answer.
#include <string>
#include <vector>

#include "storekeep/acquirer_dialogs.h"

namespace answerer {

struct Answer {
    int template_id = 0;
    bool cancel = false;
    std::string bin, mid;
    std::vector<std::string> terminal_ids;
};

// False, with the reason, for a text that is not an answer.
bool ParseAnswer(const std::string& text, Answer& answer, std::string& error);

// Drives one dialog with the answer to its end; kIdOk or kIdCancel.
int Drive(storekeep::AcquirerDialog& dialog, const Answer& answer);

// Installs a runner that answers dialogs from the list; the previous runner is returned.
storekeep::AcquirerDialogRunner InstallAnswers(std::vector<Answer> answers);

}  // namespace answerer
