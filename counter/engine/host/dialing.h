#pragma once
// The texts that get a host session from an idle port to a ready host: connection strings,
// number lists, modem commands, modem results and login-script commands. Pure text work; the
// session (host/session.cpp) sends and waits.
#include <cstdint>
#include <vector>

#include "runtime/engine_globals.h"

namespace zov {

// A connection string: an optional marker ("X" direct line, "P" prompt line), the line type and
// the line's data.
struct ConnectionString {
    bool direct = false;
    bool prompt = false;
    char type = 0;  // 0 when the string is empty
    Str data;
};
// Trailing blanks are cut; type "N" with data beginning "L" becomes type "L"; data of exactly
// two characters becomes the character of that hexadecimal code when the line is direct or a
// prompt line with carrier.
ConnectionString ParseConnectionString(const Str& text, bool carrier);

// One entry of a number list (entries separated by "A").
struct NumberEntry {
    Str number;  // "B" made "W", "D" made ","
    std::int32_t attempts = 1;
    char connectionLetter = 0;  // "C" and a letter: the connection string to take
};
// The entries of the list, after a trailing "|d" (port change) has been cut off into portDigit
// (-1 when there is none).
std::vector<Str> NumberListEntries(const Str& list, std::int32_t& portDigit);
// The entry as dialled; on a "Q" line with data the first character gives the attempts.
NumberEntry ParseNumberEntry(const Str& entry, bool qLineWithData);

// The modem commands of one dial, in order (the last is the dial), and the modem reset text.
struct DialPlan {
    std::vector<Str> commands;
    Str resetText;
};
// modemCommand is upper-cased and cut at "|" (reset text after it); backquotes choose the slow
// setting (baud up to 1200, no file transfer) or the fast one; in answer mode the command is cut
// after the "AT" of "ATD" and the number becomes "S0=1"; the dial command is followed by the
// number; "~" separates the commands; empty commands are left out.
DialPlan BuildDialPlan(const Str& modemCommand, const Str& number, bool answerMode,
                       std::int32_t baud, bool fileTransfer);

// Modem results, read a character at a time before the carrier.
class ModemResultReader {
  public:
    enum class Result { kNone, kConnected, kFailed, kDiscarded };
    // label: the status label of a numeric failure (18 no carrier, 13 error, 8 no dial tone,
    // 17 busy), 0 for a verbose line that is neither a connect message nor a command echo (the
    // line is then in shown()).
    Result Feed(char c, std::int32_t kind, std::int32_t& label);
    const Str& shown() const { return shown_; }

  private:
    bool started_ = false;
    Str line_;
    Str shown_;
};

// One login-script command: its letter (upper-cased) and operand, escapes resolved.
struct LoginCommand {
    char letter = 0;
    Str operand;
};
// "\" and two hexadecimal digits (the first not a backslash) become that character.
Str LoginUnescape(const Str& command);
LoginCommand ParseLoginCommand(const Str& command);
// The command as the trace shows it: a send command's operand is "*".
Str LoginCommandTraceText(const Str& command);
// The commands of a login text from position p (1-based), separated by "|".
std::vector<Str> LoginTextCommands(const Str& data, std::int32_t position);

}  // namespace zov
