#pragma once
// What every page of the server's property sheet shares: the request runner over a table of
// (field id, member) rows, the page base that hands a lost connection to the sheet, and the base
// of the sheet's dialogs. Pages and dialogs keep their controls in memory (ui::PageControls);
// their windows mirror them and report events through OnEvent.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <type_traits>

#include "admin_connection.h"
#include "ui/page_layout.h"
#include "ui/property_sheet.h"

namespace fwd {

class CAdminSheet;

// Store id to store name, valid stores only.
using StoreNames = std::map<int, std::string>;

// One field of a record: its id and the member that holds it, a number or a text.
template <class Record>
struct AdminFieldRow {
    std::uint8_t id;
    std::int32_t Record::*number = nullptr;
    std::string Record::*text = nullptr;
};
template <class Record>
constexpr AdminFieldRow<Record> NumberField(std::uint8_t id, std::int32_t Record::*member) {
    return {id, member, nullptr};
}
template <class Record>
constexpr AdminFieldRow<Record> TextField(std::uint8_t id, std::string Record::*member) {
    return {id, nullptr, member};
}

// One request per row, in table order. Result codes are not looked at: a value that is not read
// keeps what the member held. A lost connection is raised (AdminConnectionLost).
template <class Record>
void GetFields(CAdminConnection& connection, std::int32_t index, Record& record,
               std::span<const AdminFieldRow<std::type_identity_t<Record>>> rows) {
    for (const auto& row : rows) {
        if (row.number)
            connection.GetField(row.id, index, record.*row.number);
        else
            connection.GetField(row.id, index, record.*row.text);
    }
}
template <class Record>
void SetFields(CAdminConnection& connection, std::int32_t index, const Record& record,
               std::span<const AdminFieldRow<std::type_identity_t<Record>>> rows) {
    for (const auto& row : rows) {
        if (row.number)
            connection.SetField(row.id, index, record.*row.number);
        else
            connection.SetField(row.id, index, std::string_view(record.*row.text));
    }
}

// The administrator's message box with the program's title; the button pressed.
int AdminMessage(const std::string& text, unsigned style = 0);
// The text with its first "%s" replaced.
std::string AdminFormat(const std::string& format, const std::string& value);

// A modal dialog of the sheet: its controls, their data exchange and its OK check (OnOK after
// the saving exchange; false keeps it open). Its window runs it as a page of one.
class CAdminDialog : public ui::CPropertyPage {
  public:
    virtual const char* Caption() const = 0;
    // The window's report of a control event; true when the model changed its controls.
    virtual bool OnEvent(int /*id*/, ui::PageEvent /*event*/) { return false; }
    // What the OK button does: the saving exchange, then the dialog's checks.
    bool PressOk() { return OnKillActive() && OnOK(); }
};

class CAdminPage : public ui::CPropertyPage {
  public:
    explicit CAdminPage(CAdminSheet& sheet) : sheet_(sheet) {}
    virtual bool OnEvent(int /*id*/, ui::PageEvent /*event*/) { return false; }
    // Reads the page from the server; a lost connection is the sheet's to handle.
    void OnInitDialog() final;
    // Writes the page; a lost connection ends its writes without a message.
    bool OnOK() final;

  protected:
    virtual void Fill() = 0;
    virtual void Write() = 0;
    // A page's list with Add, Delete and Configure buttons: a double click in the list is
    // Configure, and a button's action runs between the loading and the saving exchange. False
    // for any other event.
    struct ListButtons {
        int list, add, remove, configure;
    };
    bool OnListButton(int id, ui::PageEvent event, const ListButtons& ids);
    virtual void OnAdd() {}
    virtual void OnDelete() {}
    virtual void OnConfigure() {}
    CAdminConnection& Connection();
    // A refusal: the message, the focus on the control, the page kept.
    bool Refuse(const std::string& text, int control);
    CAdminSheet& sheet_;
};

}  // namespace fwd
