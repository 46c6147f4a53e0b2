#pragma once
// Answers the store dialogs without a display, for unattended runs: each answer names the
// dialog's template and what is typed into it, as "202:bin=123456,mid=42,tid=001,002" (OK
// pressed after the ids were added), "203:store=s1,admin=alice,type=development,dsn=mtil_demo,
// uid=u,pwd=p" (the Add Store dialog: the name typed key by key, "Database..." answered with the
// data source, Configure) or "205:cancel". Dialogs take the answers of their template in order;
// a dialog left without one is cancelled, and so is the Nth of a template named by a cancel
// ("205#2"). Boxes the dialogs show take the message box sink's answer.
#include <string>
#include <vector>

#include "storekeep/acquirer_dialogs.h"
#include "storekeep/add_store.h"

namespace answerer {

struct Answer {
    int template_id = 0;
    bool cancel = false;
    std::string bin, mid;
    std::vector<std::string> terminal_ids;
    // The Add Store dialog's.
    std::string store, admin, type, dsn, uid, pwd;
};

// The Nth dialog (from 1) of a template that is cancelled whatever the answers say.
struct Cancel {
    int template_id = 0;
    int nth = 0;
};
// "205#2"; false with the reason otherwise.
bool ParseCancel(const std::string& text, Cancel& cancel, std::string& error);

// False, with the reason, for a text that is not an answer.
bool ParseAnswer(const std::string& text, Answer& answer, std::string& error);

// Drives one dialog with the answer to its end; kIdOk or kIdCancel.
int Drive(storekeep::AcquirerDialog& dialog, const Answer& answer);

// Drives the Add Store dialog (started) with the answer to its end.
int Drive(storekeep::AddStoreDialog& dialog, const Answer& answer);

// Installs runners that answer the dialogs from the list; the previous acquirer runner is
// returned.
storekeep::AcquirerDialogRunner InstallAnswers(std::vector<Answer> answers,
                                               std::vector<Cancel> cancels = {});

}  // namespace answerer
