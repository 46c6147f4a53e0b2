#pragma once
// Passwords that lock the application, single menu commands and single transaction types: the
// stored form and its check, and the models of the dialogs that enter, create, change and set
// them up. The wx windows in dialogs/windows/ show these models.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace registry {
class Profile;
}

namespace station {

inline constexpr std::size_t kMaxPasswordLength = 15;

// One stored password value. The current form is a salted PBKDF2-HMAC-SHA256 hash, longer than
// any password; a value of 1 to 15 characters is the older reversible form of earlier
// installations, still accepted.
class CFeaturePassword {
  public:
    CFeaturePassword() = default;
    explicit CFeaturePassword(std::string stored);

    // The stored form of a password; nothing when it is empty, too long or holds anything but
    // letters and digits.
    static std::optional<std::string> Encode(const std::string& password);
    // -1 nothing stored, 2 empty entry, 1 match, 0 mismatch.
    int Check(const std::string& entered) const;
    bool IsOlderForm() const;
    const std::string& Stored() const { return stored_; }

  private:
    std::string stored_;
};

// Letters and digits only.
bool IsPasswordText(const std::string& text);

// Where a dialog's check failed: the message, the field (0 first) and whether its text is
// selected (else the field only gets the focus). No message: the dialog ends with OK.
struct PasswordOutcome {
    unsigned message = 0;
    int field = 0;
    bool select = false;
    bool Ok() const { return message == 0; }
};

// The password entry dialog: a match (or no stored value) ends it with OK. A matching value of
// the older form yields its hashed replacement, which the caller stores at once.
struct PasswordEntry {
    std::string stored;
    std::string replacement;
    PasswordOutcome OnOk(const std::string& entered);
};

// The create dialog; on OK `stored` holds the new value.
struct CreatePassword {
    std::string stored;
    PasswordOutcome OnOk(const std::string& password, const std::string& confirmation);
};

// The change dialog on a stored value; on OK `stored` holds the new value.
struct ChangePassword {
    std::string stored;
    PasswordOutcome OnOk(const std::string& oldPassword, const std::string& newPassword,
                         const std::string& confirmation);
};

// The application password prompt: the prompt runs the dialog and answers whether it ended with
// OK; its check reads the stored value again on every OK. TRUE when the program may go on.
bool CheckApplicationPassword(registry::Profile& profile,
                              const std::function<bool(PasswordEntry&)>& prompt);
// One OK of the application prompt (plain message boxes); a match of the older form is stored
// hashed.
PasswordOutcome ApplicationPasswordOk(registry::Profile& profile, const std::string& entered);

// The password prompt of a menu command or transaction type stored under section/entry of the
// profile. The prompt shows the entry dialog for the feature name. True when nothing is stored
// or the user entered it.
bool CheckStoredPassword(registry::Profile& profile, const std::string& section,
                         const std::string& entry, const std::string& featureName,
                         const std::function<bool(PasswordEntry&, const std::string&)>& prompt);

// The main window's menus as the setup dialog lists them.
struct MenuEntry {
    std::string text;
    int commandId = 0;  // 0: a separator or a pop-up
    std::vector<MenuEntry> popup;
};
struct MenuList {
    std::string title;
    std::vector<MenuEntry> items;
};
// A transaction page the view lets lock: its name and its key.
using ProtectablePage = std::pair<std::string, std::string>;

// The setup dialog: the merchant picks a command, a transaction type or the application and
// creates, changes or removes its password.
class PasswordSetup {
  public:
    // menus: every top-level menu of the main window (the last is left out); pages: the
    // protectable pages of the three list kinds.
    PasswordSetup(registry::Profile& profile, const std::vector<MenuList>& menus,
                  const std::vector<ProtectablePage> (&pages)[3]);

    const std::vector<std::string>& Forms() const { return forms_; }
    void ChooseForm(int form);
    void ChooseItem(int item);
    const std::vector<std::string>& Items() const { return itemTexts_; }
    const std::string& ItemLabel() const { return label_; }
    bool ItemsEnabled() const { return itemsEnabled_; }
    int CurrentForm() const { return form_; }
    int CurrentItem() const { return item_; }

    bool CanCreate() const;
    bool CanChange() const;
    bool CanRemove() const;
    // The current choice's stored value (trimmed), empty when none.
    std::string StoredValue() const;
    // After the create or change dialog's OK.
    void Store(const std::string& stored);
    // After the general entry dialog's OK.
    void Remove();

  private:
    bool HasChoice() const;
    std::pair<std::string, std::string> Location() const;

    registry::Profile& profile_;
    std::vector<std::vector<std::pair<std::string, std::string>>> formItems_;  // text, entry
    std::vector<std::string> forms_;
    std::vector<std::string> itemTexts_;
    std::string label_;
    int menuForms_ = 0;
    int form_ = -1, item_ = -1;
    bool itemsEnabled_ = false;
};

}  // namespace station
