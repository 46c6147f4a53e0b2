#pragma once
// A teller form over a fake export table that records every block it is given and answers as
// the test scripts, with dialogs and message boxes answered from the test.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/store_information.h"
#include "forward_client_folder.h"
#include "teller_view.h"
#include "win32/message_box.h"

namespace teller_test {

using namespace teller;

struct FakeLibrary {
    struct Sent {
        std::string name;
        Block block;
    };
    std::vector<Sent> sent;  // the calls, not the resets
    // The reply: fills the block, answers the status. Begin-session probes answer 0 by default.
    std::function<std::int32_t(const std::string&, Block&)> reply = [](const std::string&, Block&) {
        return 0;
    };

    Exports exports() {
        Exports e;
        e.call = [this](const std::string& name, void* raw) -> std::int32_t {
            const BlockKind kind = *KindOfExport(name);
            if (name.rfind("YVReset", 0) == 0) {
                Block(kind).WriteTo(raw);
                return 0;
            }
            Block block(kind, raw);
            sent.push_back({name, block});
            const std::int32_t status = reply(name, block);
            block.WriteTo(raw);
            return status;
        };
        e.statusText = [](std::int32_t s) {
            return s == 0 ? std::string("Success") : "Status " + std::to_string(s);
        };
        return e;
    }
    std::vector<std::string> Names(bool withSessions = false) const {
        std::vector<std::string> names;
        for (const Sent& s : sent)
            if (withSessions || s.name != "YVBeginSession") names.push_back(s.name);
        return names;
    }
    const Block& Last(const std::string& name) const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->name == name) return it->block;
        throw std::runtime_error("not sent: " + name);
    }
};

struct StepCounter : fwd::CProgressDlg {
    explicit StepCounter(std::vector<int>& positions) : fwd::CProgressDlg(104, kTellerModule), positions_(positions) {}
    ~StepCounter() override { DestroyWindow(); }
    void ShowBar() override { positions_.push_back(Position()); }
    std::vector<int>& positions_;
};

struct FakeDialogs : TellerDialogs {
    bool Call(std::string& code) override {
        ++calls;
        if (!callCode) return false;
        code = *callCode;
        return true;
    }
    int AuthorizationSuccessful(const std::string&, const std::string&) override {
        ++authDialogs;
        return authChoice;
    }
    bool Lookup(std::string& sequence) override {
        if (!lookup) return false;
        sequence = *lookup;
        return true;
    }
    bool Login(CLoginDlg& dlg) override {
        ++logins;
        dlg.OnInitDialog();
        for (const std::string& password : passwords) {
            dlg.m_strUser = "clerk";
            dlg.m_strPassword = password;
            if (dlg.OnOK()) return true;
            passwordSelected = dlg.m_bPasswordSelected;
        }
        return false;
    }
    std::unique_ptr<fwd::CProgressDlg> Progress() override { return std::make_unique<StepCounter>(positions); }
    ui::Window* MainWindow() override { return &frame; }
    void Focus(In field, bool selectAll) override { focus = field, selected = selectAll; }
    void Indicator(bool connected) override { indicator = connected; }

    std::optional<std::string> callCode, lookup;
    int authChoice = 3;
    std::vector<std::string> passwords{"secret"};
    int calls = 0, authDialogs = 0, logins = 0;
    bool passwordSelected = false;
    std::vector<int> positions;
    ui::ModelWindow frame{"Frame"};
    std::optional<In> focus;
    bool selected = false;
    bool indicator = false;
};

struct Teller : ::testing::Test {
    Teller() {
        win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.caption.empty() ? r.text : r.caption + ": " + r.text);
            if (!answers.empty()) {
                const int a = answers.front();
                answers.pop_front();
                return a;
            }
            return win32::default_button_answer(r.style);
        });
        AddStore("Demonstration Store", "127.0.0.1");
        view.FillStoreList();
        view.SetUserName("clerk");
    }
    ~Teller() override { win32::set_message_box_handler({}); }

    static void AddStore(const std::string& name, const std::string& server) {
        fwd::CStoreInformation s;
        s.SetStoreName(name);
        s.SetMerchantNumber("123456789012");
        s.SetStoreNumber("0001");
        s.SetServerAddress(server);
        s.Save();
    }
    void Open(TxType type) {
        view.OpenType(type);
        view.Value(In::MerchantName) = "Demonstration Store";
    }
    // Keys typed into a box, each through its filter at the end of the text.
    void Type(In field, const std::string& keys) {
        for (char c : keys) {
            std::string& v = view.Value(field);
            if (AcceptKey(Input(field).filter, v, v.size(), c)) v += c;
        }
        view.OnInputChanged(field);
    }

    testing_support::ClientFolder folder;
    FakeLibrary library;
    FakeDialogs dialogs;
    CTellerOptions options;
    CYvclientView view{library.exports(), dialogs, options};
    std::vector<std::string> boxes;
    std::deque<int> answers;
};

}  // namespace teller_test
