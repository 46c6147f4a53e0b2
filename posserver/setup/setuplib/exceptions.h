#pragma once
// The setup library's exceptions: each carries a cause and finds its two user-facing texts (a
// short title and the further information) in its class's table of string ids, falling back to its
// base class's table. Thrown by value, caught by reference.
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "setup_strings.h"

namespace setup {

// The texts an exception shows; an empty text (or help id 0) is one no table row has set yet.
struct ErrorTexts {
    std::string title;
    std::string details;
    unsigned help_id = 0;
};

// One row of a class's table: cause -1 matches any cause; ids of 0 set nothing.
struct ErrorTextEntry {
    int cause;
    unsigned title_id;
    unsigned text_id;
    unsigned help_id;
};

class CXException : public std::exception {
  public:
    explicit CXException(int cause = 0) : m_cause(cause) {}
    ~CXException() override = default;

    int Cause() const { return m_cause; }
    virtual const char* ClassName() const { return "CXException"; }
    virtual std::unique_ptr<CXException> Clone() const {
        return std::make_unique<CXException>(*this);
    }
    const char* what() const noexcept override { return ClassName(); }

    // The texts from this class's table and then its bases'.
    ErrorTexts LoadErrorTexts() const;
    // Fills what is still empty in texts; 1 when one row of the class's own tables set all three.
    virtual int FindErrorTexts(ErrorTexts& texts) const;

  protected:
    int FindErrorTexts(ErrorTexts& texts, const ErrorTextEntry* table, std::size_t rows) const;

  private:
    int m_cause;
};

// Declares a derived class with its own name and table.
#define SETUP_EXCEPTION_CLASS(Name)                              \
    class Name : public CXException {                            \
      public:                                                    \
        explicit Name(int cause = 0) : CXException(cause) {}     \
        const char* ClassName() const override { return #Name; } \
        std::unique_ptr<CXException> Clone() const override {    \
            return std::make_unique<Name>(*this);                \
        }                                                        \
        int FindErrorTexts(ErrorTexts& texts) const override;    \
    }

SETUP_EXCEPTION_CLASS(CXMemoryException);
SETUP_EXCEPTION_CLASS(CXArchiveException);
SETUP_EXCEPTION_CLASS(CXResourceException);
SETUP_EXCEPTION_CLASS(CXUserException);
SETUP_EXCEPTION_CLASS(CXNotSupportedException);
SETUP_EXCEPTION_CLASS(CMultiFileException);
SETUP_EXCEPTION_CLASS(CZLibException);
SETUP_EXCEPTION_CLASS(CInstallProfileException);

// A file failure; the cause is one of the numbers below, os_error the system's error number when
// one caused it (-1 when none).
class CXFileException : public CXException {
  public:
    enum Causes {
        none = 0,
        generic = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };
    explicit CXFileException(int cause = generic, int os_error = -1, std::string path = {})
        : CXException(cause), m_osError(os_error), m_path(std::move(path)) {}
    // The exception for a failed system call's errno.
    static CXFileException FromErrno(int error, std::string path = {});

    const char* ClassName() const override { return "CXFileException"; }
    std::unique_ptr<CXException> Clone() const override {
        return std::make_unique<CXFileException>(*this);
    }
    int FindErrorTexts(ErrorTexts& texts) const override;
    int OsError() const { return m_osError; }
    const std::string& Path() const { return m_path; }

  private:
    int m_osError;
    std::string m_path;
};

// The library exception for whatever was thrown: a library exception is copied; running out of
// memory is CXMemoryException, a system error CXFileException of its errno; anything else a
// CXException of cause 1.
std::unique_ptr<CXException> TranslateException(std::exception_ptr thrown);

// What the error dialog shows for a failure (its model; the window paints these).
struct ErrorReport {
    std::string message;     // the caller's formatted message (top line)
    std::string title;       // the exception's short text
    std::string details;     // the further information
    std::string error_info;  // "<message id>.<cause> (<class name>)"
    bool continue_choice = false;
};
ErrorReport MakeErrorReport(unsigned message_id, const CXException& exception, std::string message,
                            bool continue_choice);

// Where error reports are shown: the program's window sets one; without one the report goes to
// standard error and the answer is "do not continue".
using ErrorDialogHandler = std::function<bool(const ErrorReport& report)>;
void SetErrorDialogHandler(ErrorDialogHandler handler);

// Shows the error dialog for the failure with the message already formatted; true when the user
// chose "Continue Operation" (always false without the choice).
bool ShowErrorReport(unsigned message_id, const std::exception_ptr& thrown,
                     const std::string& message, bool continue_choice);

// The string table's text id formatted printf-style with the arguments.
template <typename... Args>
std::string FormatMessageId(unsigned message_id, Args... arguments) {
    std::string format = LoadString(message_id);
    if constexpr (sizeof...(Args) == 0) {
        return format;
    } else {
        char buffer[1025];
        const int n = std::snprintf(buffer, sizeof buffer, format.c_str(), arguments...);
        return n < 0 ? std::string() : std::string(buffer);
    }
}

// Shows the error dialog with the message (string table id, printf-style arguments) and returns
// true when the user chose "Continue Operation".
template <typename... Args>
bool AskContinueAfterError(unsigned message_id, const std::exception_ptr& thrown,
                           Args... arguments) {
    return ShowErrorReport(message_id, thrown, FormatMessageId(message_id, arguments...), true);
}
template <typename... Args>
void ShowError(unsigned message_id, const std::exception_ptr& thrown, Args... arguments) {
    ShowErrorReport(message_id, thrown, FormatMessageId(message_id, arguments...), false);
}

// The expandable dialog's More button: toggles between the collapsed and the full size and turns
// ">>" in its caption into "<<" and back.
class ExpandState {
  public:
    explicit ExpandState(std::string caption = "&More>>") : m_caption(std::move(caption)) {}
    void Toggle();
    bool Expanded() const { return m_expanded; }
    const std::string& Caption() const { return m_caption; }

  private:
    std::string m_caption;
    bool m_expanded = false;
};

}  // namespace setup
