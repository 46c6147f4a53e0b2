#pragma once
// The program password both programs ask before their start-up goes on, and the stored form of
// a password in its profile value: "pbkdf2-sha256$<iterations>$<salt hex>$<digest hex>", the
// digest of the upper-cased text (at most 8 characters). The hub's passwords page writes values
// with MakeProgramPassword too.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orlen {

// The profile value that means no password is set (and the default of a missing entry).
inline constexpr char kNoProgramPassword[] = "password";
inline constexpr std::size_t kProgramPasswordLength = 8;

struct StoredPassword {
    std::uint32_t iterations = 0;
    std::vector<std::uint8_t> salt, digest;
};
// None when the value is not of the stored form.
std::optional<StoredPassword> ParseProgramPassword(std::string_view value);
// A fresh salt each time; empty when no random salt could be made.
std::string MakeProgramPassword(std::string_view text);
bool ProgramPasswordMatches(std::string_view value, std::string_view text);

class CProgramPasswordDlg;

// Where the check reads the profile and shows its dialog.
class ProgramPasswordUi {
  public:
    virtual ~ProgramPasswordUi() = default;
    // Section "init", the entry named; "password" when it is missing.
    virtual std::string ProfileValue(const std::string& entry) = 0;
    // Runs the dialog modally; true for OK. A program without a display answers false.
    virtual bool RunPasswordDialog(CProgramPasswordDlg& dialog) = 0;
    // The application's name: the dialog's caption and its message's.
    virtual std::string AppName() { return {}; }
};

// True when no password is set or the dialog ended with OK.
bool CheckProgramPassword(ProgramPasswordUi& ui, const std::string& entry);

// Dialog 121: the entered text is checked on OK; a wrong one shows "Invalid password." and the
// dialog stays open.
class CProgramPasswordDlg {
  public:
    enum : int { kIdd = 121, kIdcPassword = 1000, kIdcPrompt = 1010 };
    static constexpr const char* kPrompt =
        "This program is password protected.  Please enter your password to continue.";

    CProgramPasswordDlg(ProgramPasswordUi& ui, std::string entry)
        : ui_(ui), entry_(std::move(entry)) {}

    const std::string& Entry() const { return entry_; }
    std::string Caption() const { return ui_.AppName(); }
    // The field's text, cut at its limit as the field itself does.
    void SetText(std::string_view text) {
        text_ = std::string(text.substr(0, kProgramPasswordLength));
    }
    const std::string& Text() const { return text_; }
    // True when the dialog may end with OK.
    bool OnOK();

  private:
    ProgramPasswordUi& ui_;
    std::string entry_;
    std::string text_;
};

}  // namespace orlen
