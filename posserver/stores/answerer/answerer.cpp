#include "answerer/answerer.h"

#include <deque>
#include <memory>
#include <mutex>

#include "win32/message_box.h"

namespace answerer {

bool ParseAnswer(const std::string& text, Answer& answer, std::string& error) {
    answer = Answer{};
    const std::size_t colon = text.find(':');
    const std::string id = text.substr(0, colon);
    if (id != "202" && id != "205") {
        error = "no acquirer dialog " + id + " (202 or 205)";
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

storekeep::AcquirerDialogRunner InstallAnswers(std::vector<Answer> answers) {
    struct Queue {
        std::mutex mutex;
        std::deque<Answer> answers;
    };
    auto queue = std::make_shared<Queue>();
    queue->answers.assign(answers.begin(), answers.end());
    return storekeep::SetAcquirerDialogRunner([queue](storekeep::AcquirerDialog& dialog) {
        Answer answer;
        answer.template_id = dialog.TemplateId();
        answer.cancel = true;
        {
            std::lock_guard lock(queue->mutex);
            for (auto it = queue->answers.begin(); it != queue->answers.end(); ++it) {
                if (it->template_id == dialog.TemplateId()) {
                    answer = *it;
                    queue->answers.erase(it);
                    break;
                }
            }
        }
        return Drive(dialog, answer);
    });
}

}  // namespace answerer
