#include "answerer/answerer.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "win32/message_box.h"

namespace answerer {

bool ParseAnswer(const std::string& text, Answer& answer, std::string& error) {
    answer = Answer{};
    const std::size_t colon = text.find(':');
    const std::string id = text.substr(0, colon);
    if (id != "202" && id != "203" && id != "205") {
        error = "no store dialog " + id + " (202, 203 or 205)";
        return false;
    }
    answer.template_id = std::stoi(id);
    const std::string rest = colon == std::string::npos ? "" : text.substr(colon + 1);
    if (rest == "cancel") {
        answer.cancel = true;
        return true;
    }
    std::string key;
    std::size_t at = 0;
    while (at <= rest.size() && !rest.empty()) {
        std::size_t comma = rest.find(',', at);
        if (comma == std::string::npos) comma = rest.size();
        std::string item = rest.substr(at, comma - at);
        at = comma + 1;
        if (answer.template_id == 203) {
            const std::size_t equals = item.find('=');
            const std::string name = item.substr(0, equals);
            const std::string value = equals == std::string::npos ? "" : item.substr(equals + 1);
            std::string* field = name == "store"   ? &answer.store
                                 : name == "admin" ? &answer.admin
                                 : name == "type"  ? &answer.type
                                 : name == "dsn"   ? &answer.dsn
                                 : name == "uid"   ? &answer.uid
                                 : name == "pwd"   ? &answer.pwd
                                                   : nullptr;
            if (!field || equals == std::string::npos) {
                error = "no field " + name + " (store, admin, type, dsn, uid, pwd)";
                return false;
            }
            *field = value;
            continue;
        }
        // An item without "=" is one more terminal id.
        if (const std::size_t equals = item.find('='); equals != std::string::npos) {
            key = item.substr(0, equals);
            item = item.substr(equals + 1);
        } else if (key != "tid") {
            error = "\"" + item + "\" names no field (bin=, mid=, tid=)";
            return false;
        }
        if (key == "bin") {
            answer.bin = item;
        } else if (key == "mid") {
            answer.mid = item;
        } else if (key == "tid") {
            answer.terminal_ids.push_back(item);
        } else {
            error = "no field " + key + " (bin, mid, tid)";
            return false;
        }
    }
    return true;
}

bool ParseCancel(const std::string& text, Cancel& cancel, std::string& error) {
    const std::size_t hash = text.find('#');
    if (hash == std::string::npos || hash == 0 || hash + 1 == text.size() ||
        text.find_first_not_of("0123456789#") != std::string::npos) {
        error = "\"" + text + "\" is no TEMPLATE#N";
        return false;
    }
    cancel.template_id = std::stoi(text.substr(0, hash));
    cancel.nth = std::stoi(text.substr(hash + 1));
    return true;
}

int Drive(storekeep::AddStoreDialog& dialog, const Answer& answer) {
    using storekeep::AddStoreDialog;
    if (!answer.cancel) {
        for (char c : answer.store) dialog.Type(c);
        dialog.LeaveStoreName();
        const auto& admins = dialog.Admins();
        const auto found = std::find(admins.begin(), admins.end(), answer.admin);
        dialog.SelectAdmin(found == admins.end() ? -1 : int(found - admins.begin()));
        if (answer.type == "production") dialog.Press(AddStoreDialog::kProduction);
        if (answer.type == "development") dialog.Press(AddStoreDialog::kDevelopment);
        auto previous = storekeep::SetDataSourceDialogRunner([&](storekeep::DataSourceDialog& d) {
            d.dsn = answer.dsn;
            d.uid = answer.uid;
            d.pwd = answer.pwd;
            return true;
        });
        dialog.Press(AddStoreDialog::kDatabase);
        storekeep::SetDataSourceDialogRunner(previous);
        if (dialog.Press(AddStoreDialog::kConfigure) == AddStoreDialog::kConfigured)
            return AddStoreDialog::kConfigured;
    }
    return dialog.Press(AddStoreDialog::kCancel);
}

int Drive(storekeep::AcquirerDialog& dialog, const Answer& answer) {
    using storekeep::AcquirerDialog;
    using storekeep::DialogEnd;
    if (!answer.cancel) {
        dialog.SetText(AcquirerDialog::kBin, answer.bin);
        dialog.SetText(AcquirerDialog::kMerchantId, answer.mid);
        for (const std::string& id : answer.terminal_ids) {
            dialog.SetText(dialog.TerminalEditId(), id);
            dialog.Press(AcquirerDialog::kAdd);
        }
        dialog.LeaveTerminalEdit();
        if (dialog.Press(AcquirerDialog::kOk) == DialogEnd::kOk) return win32::kIdOk;
    }
    // An answer the dialog refuses is given up as the user would: Cancel, until it closes.
    for (int tries = 0; tries < 2 && dialog.End() == DialogEnd::kOpen; ++tries) {
        dialog.Press(AcquirerDialog::kCancel);
    }
    return dialog.End() == DialogEnd::kOk ? win32::kIdOk : win32::kIdCancel;
}

storekeep::AcquirerDialogRunner InstallAnswers(std::vector<Answer> answers,
                                               std::vector<Cancel> cancels) {
    struct Queue {
        std::mutex mutex;
        std::deque<Answer> answers;
        std::vector<Cancel> cancels;
        std::map<int, int> seen;
        // The next answer of the template, or a cancel.
        Answer Take(int template_id) {
            std::lock_guard lock(mutex);
            Answer answer;
            answer.template_id = template_id;
            answer.cancel = true;
            const int nth = ++seen[template_id];
            for (auto it = answers.begin(); it != answers.end(); ++it) {
                if (it->template_id == template_id) {
                    answer = *it;
                    answers.erase(it);
                    break;
                }
            }
            for (const Cancel& c : cancels)
                if (c.template_id == template_id && c.nth == nth) answer.cancel = true;
            return answer;
        }
    };
    auto queue = std::make_shared<Queue>();
    queue->answers.assign(answers.begin(), answers.end());
    queue->cancels = std::move(cancels);
    storekeep::SetAddStoreDialogRunner(
        [queue](storekeep::AddStoreDialog& dialog) { return Drive(dialog, queue->Take(203)); });
    return storekeep::SetAcquirerDialogRunner([queue](storekeep::AcquirerDialog& dialog) {
        return Drive(dialog, queue->Take(dialog.TemplateId()));
    });
}

}  // namespace answerer
