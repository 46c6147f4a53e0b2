#include "dispatch/menu_runner.h"

#include <memory>

#include "config/code_lookup.h"
#include "devices/pin_pad_link.h"
#include "dispatch/idle_loop.h"
#include "entry/auto_settle.h"
#include "entry/entry_screen.h"
#include "entry/field_context.h"
#include "entry/field_entry.h"
#include "entry/help_lines.h"
#include "hostmsg/merchant_schedule.h"
#include "record/answer_files.h"
#include "record/display.h"
#include "record/questions.h"
#include "record/screen_frame.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"
#include "setfile/set_file_load.h"

namespace zov {
namespace {

constexpr char kEsc = 27, kEnter = 13;
constexpr char kCtrlB = 2, kCtrlD = 4, kCtrlE = 5, kCtrlP = 16, kCtrlU = 21, kCtrlV = 22,
               kCtrlW = 23, kCtrlX = 24, kCtrlY = 25;
// Scan codes of the extended keys.
constexpr int kF1 = 59, kF2 = 60, kF7 = 65, kF8 = 66, kF9 = 67, kF10 = 68, kHome = 71, kUp = 72,
              kLeft = 75, kRight = 77, kEnd = 79, kDown = 80;
constexpr int kMenuColumn = 20;
constexpr std::int32_t kPassThroughWait = 60;
// Far more restarts than keys can cause; automatic entry on a refused password would go round.
constexpr int kRestartLimit = 1000;

const Str kDownKey("\0P", 2);

enum class Outcome { Return, Restart };

bool IsDigit(std::int32_t c) { return c >= '0' && c <= '9'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The next key: the runner's own type-ahead first, then the keyboard. Empty when none came.
Str ReadKey(MenuRunnerState& s) {
    if (!s.typeAhead.empty()) {
        const std::size_t n = s.typeAhead[0] == '\0' && s.typeAhead.size() > 1 ? 2 : 1;
        Str key = s.typeAhead.substr(0, n);
        s.typeAhead.erase(0, n);
        return key;
    }
    Str key;
    KbdInkey(key, 0);
    return key;
}

bool DateChanged(const EngineGlobals& g) {
    if (g.TodayText.empty()) return false;
    Str today;
    RtDateText(today);
    return today != g.TodayText;
}

// One call's menu: its digit and number, its size and the item highlighted.
struct Menu {
    char digit = '0';
    std::int32_t number = 0, count = 0;
    std::int32_t sel = 1, prev = 1;
};

Str Label(const Menu& m, std::int32_t item) {
    std::int32_t mode = 0;
    return MenuItemText(mode, m.number, item);
}

void Draw(const EngineGlobals& g, const Menu& m) {
    for (std::int32_t item = 1; item <= m.count; ++item) {
        Str line = Label(m, item);
        DrawFramedLine(item == m.sel ? g.ScreenColor3 : g.ScreenColor1, line, item + 1,
                       kMenuColumn);
    }
    Str status = EntryStatusLineText(0);
    DrawFramedLine(g.ScreenColor1, status, m.count + 3, kMenuColumn);
}

void ShowHelp(const EngineGlobals& g, const Menu& m) {
    Str topic = Label(m, m.sel);
    // From help option 2 on the help comes from the list file, which the viewer searches.
    if (g.OptionsField6Mode >= 2) topic = Str(1, kHelpListViewer) + topic;
    HelpScreen(topic);
}

bool Blank(const MenuRunnerState& s, std::int32_t item) {
    return item < 1 || item > static_cast<std::int32_t>(s.letterLine.size()) ||
           s.letterLine[static_cast<std::size_t>(item - 1)] == ' ';
}

// Steps by one item (+1 or -1) past items with a blank hot letter; true when it wrapped round
// the end of the menu going down.
bool Step(const MenuRunnerState& s, Menu& m, std::int32_t direction) {
    bool wrapped = false;
    std::int32_t item = m.sel;
    for (std::int32_t n = 0; n < m.count; ++n) {
        item += direction;
        if (item > m.count) {
            item = 1;
            wrapped = true;
        } else if (item < 1) {
            item = m.count;
        }
        if (!Blank(s, item)) break;
    }
    m.prev = m.sel;
    m.sel = item;
    return wrapped;
}

// The item after the highlighted one, cyclically, whose hot letter is the key's letter; 0 when
// none.
std::int32_t FindLetter(const MenuRunnerState& s, const Menu& m, char letter) {
    for (std::int32_t n = 1; n <= m.count; ++n) {
        const std::int32_t item = (m.sel - 1 + n) % m.count + 1;
        if (!Blank(s, item) && Upper(s.letterLine[static_cast<std::size_t>(item - 1)]) == letter)
            return item;
    }
    return 0;
}

void ResetColours(EngineGlobals& g) {
    g.ScreenColor3 = 4;
    g.ScreenColor2 = 7;
    g.ScreenColor1 = 1;
}

// Colour keys F2 to F7 of the main menu: foreground and highlight among 16 colours, the
// background among 8 (+15 and +7 step back by one).
void ChangeColour(EngineGlobals& g, int scan) {
    switch (scan - kF2) {
        case 0:
            g.ScreenColor1 = (g.ScreenColor1 + 1) % 16;
            break;
        case 1:
            g.ScreenColor1 = (g.ScreenColor1 + 15) % 16;
            break;
        case 2:
            g.ScreenColor2 = (g.ScreenColor2 + 1) % 8;
            break;
        case 3:
            g.ScreenColor2 = (g.ScreenColor2 + 7) % 8;
            break;
        case 4:
            g.ScreenColor3 = (g.ScreenColor3 + 1) % 16;
            break;
        default:
            g.ScreenColor3 = (g.ScreenColor3 + 15) % 16;
            break;
    }
}

bool PassThroughKey(const EngineGlobals& g, int scan) {
    if (scan <= 0) return false;
    for (const std::int32_t code : g.FunctionKeyCodes)
        if ((code & 0xFF) != 0 && (code & 0xFF) == scan) return true;
    return false;
}

bool ExitKey(const EngineGlobals& g, const Str& key) {
    return g.HotKeyCode.size() == 2 && g.HotKeyCode[1] != '\0' && key == g.HotKeyCode;
}

// Leaving the menu (Esc, Left, "*", or no key to come): a submenu hands back its parent's
// digit; the main menu is cancelled.
void Leave(EngineGlobals& g, MenuRunnerState& s, const Menu& m, std::int32_t& selection,
           std::int32_t& previous) {
    selection = 0;
    previous = m.prev;
    if (m.digit == '0') {
        g.CurrentProcessorCode = '0';
        previous = -m.prev;
        return;
    }
    const char parent = s.menuStack.size() > 1 ? s.menuStack[1] : '0';
    if (!s.menuStack.empty()) s.menuStack.erase(0, 1);
    g.CurrentProcessorCode = static_cast<unsigned char>(parent);
}

void Cancel(const Menu& m, std::int32_t& selection, std::int32_t& previous) {
    selection = m.sel;
    previous = -m.prev;
}

// The choice of the highlighted item. A submenu item with a recorded message asks for that
// password (when the station protects its menus); a wrong answer starts the menu again.
Outcome Choose(EngineGlobals& g, MenuRunnerState& s, const Menu& m, std::int32_t& selection,
               std::int32_t& previous) {
    std::int32_t mode = 9999;
    const Str code = MenuItemText(mode, m.number, m.sel);
    const std::int32_t letter = code.empty() ? 0 : static_cast<unsigned char>(code[0]);
    g.CurrentProcessorCode = letter;
    s.remembered[static_cast<unsigned char>(m.digit)] = m.sel;
    selection = m.sel;
    previous = m.prev;
    const std::int32_t message =
        g.MenuMessageNumbers[static_cast<std::size_t>(m.number)][static_cast<std::size_t>(m.sel)];
    if (g.MenuPasswordOption == 0 || letter >= 'A' || message == 0) return Outcome::Return;
    std::int32_t right = 0;
    AskPassword(message, right);
    if (right != 0) return Outcome::Return;
    if (m.count == 1) {
        // Chosen without a key: starting again would choose it again, for ever.
        Leave(g, s, m, selection, previous);
        return Outcome::Return;
    }
    g.CurrentProcessorCode = -1;
    return Outcome::Restart;
}

// noKeys reads no key at all (a menu that keeps starting again must come to an end).
Outcome RunMenu(std::int32_t& selection, std::int32_t& previous, bool noKeys) {
    EngineGlobals& g = G();
    MenuRunnerState& s = MenuState();
    Menu m;

    if (IsDigit(g.CurrentProcessorCode))
        m.digit = static_cast<char>(g.CurrentProcessorCode);
    else
        m.digit = s.lastItemCount == 1 ? '0' : static_cast<char>(s.lastMenu);
    g.CurrentProcessorCode = static_cast<unsigned char>(m.digit);
    bool firstItem = false;
    if (selection < 0) {
        s.remembered[static_cast<unsigned char>(s.lastMenu)] = -selection;
        selection = 0;
        firstItem = true;
    }

    if (g.ReloadOption != 0) {
        Str own(1, kSelectAlternate);
        LoadSetFile(own);
    }
    if (g.AuxDeviceActive != 0) {
        Str reset;
        std::int32_t mode = 0;
        PinPadExchange(reset, mode);
    }

    m.number = m.digit - '0';
    if (m.digit == '0')
        s.menuStack = "0";
    else if (s.menuStack.empty() || s.menuStack[0] != m.digit)
        s.menuStack.insert(0, 1, m.digit);

    s.letterLine.clear();
    for (std::int32_t item = 1; item < kMenuItemCount; ++item) {
        const Str label = Label(m, item);
        if (label.empty() || label == "END") break;
        s.letterLine += label[0];
        m.count = item;
    }
    g.FieldCount = m.count - 1;
    g.FormFieldTotal = m.count - 1;
    s.lastMenu = static_cast<unsigned char>(m.digit);
    s.lastItemCount = m.count;

    std::int32_t& kept = s.remembered[static_cast<unsigned char>(m.digit)];
    m.sel = selection;
    if (m.sel == 0 && !firstItem) m.sel = kept;
    if (m.sel < 1 || m.sel > m.count) {
        m.sel = 1;
        kept = 1;
    }
    m.prev = m.sel;
    Draw(g, m);

    if (m.count == 0) {
        Leave(g, s, m, selection, previous);
        return Outcome::Return;
    }
    if (m.count == 1) return Choose(g, s, m, selection, previous);

    bool helpShown = false;
    for (;;) {
        if (g.AuxDeviceActive != 0) {
            Str shown = StrLeft(Label(m, m.sel), 16), command = "42";
            PinPadDisplayPrompt(shown, command);
        }
        if (!helpShown && g.OptionsField6Mode % 2 != 0 && g.TraceLevel % 2 == 0) ShowHelp(g, m);
        helpShown = true;

        if (g.MenuAutoEntryOption != 0 && s.typeAhead.empty() && !noKeys) {
            if ((m.digit < '4' && m.sel == 1) || m.digit == '0') s.typeAhead = Str(1, kEnter);
            if (m.sel == 6 || m.digit != '0') s.typeAhead += kDownKey;
        }

        Str key = noKeys ? Str() : ReadKey(s);
        if (key.empty() && !noKeys && DateChanged(g)) {
            std::int32_t due = 0;
            MerchantRotation(due);
            if (due != 0) {
                ShowMessageNum(kMsgSettleDue, 0, 0);
                g.MenuSettleFlag = -1;
                g.ProgramChain = "S 1D" + g.ProgramChain;
                selection = m.sel;
                previous = m.prev;
                return Outcome::Return;
            }
            AutoSettleCheck();
            key = ReadKey(s);
        }
        if (key.empty()) {
            // Nothing can be typed: waiting would never end.
            Leave(g, s, m, selection, previous);
            return Outcome::Return;
        }

        const bool extended = key[0] == '\0' && key.size() > 1;
        const int scan = extended ? static_cast<unsigned char>(key[1]) : -1;
        const char c = extended ? '\0' : key[0];
        const bool mainMenu = m.digit == '0';
        const bool graphics = g.ScrGraphicsOff == 0;

        if (ExitKey(g, key) || scan == kF10 || c == kCtrlU ||
            (mainMenu && (c == 'X' || c == 'x'))) {
            Cancel(m, selection, previous);
            return Outcome::Return;
        }
        if (scan == kDown || c == kCtrlD) {
            if (Step(s, m, 1) && !mainMenu &&
                (g.MenuAutoEntryOption != 0 || g.MenuAutoTypingOption != 0))
                s.typeAhead = Str(1, kEsc) + kDownKey;
        } else if (scan == kUp) {
            Step(s, m, -1);
        } else if (scan == kHome || scan == kEnd) {
            m.prev = m.sel;
            m.sel = scan == kHome ? 1 : m.count;
        } else if (extended && ScrollKey(scan) != 0) {
            // The screen offsets moved; the redraw below shows the menu there.
        } else if (scan == kF1) {
            ShowHelp(g, m);
        } else if (scan >= kF2 && scan <= kF7 && mainMenu && graphics) {
            ChangeColour(g, scan);
        } else if ((scan == kF8 && mainMenu && graphics) || (c == kCtrlW && mainMenu)) {
            ResetColours(g);
            if (c == kCtrlW) g.ScrGraphicsOff = -1 - g.ScrGraphicsOff;
        } else if (scan == kF8) {
            g.StepChainFlag = -1 - g.StepChainFlag;
        } else if (scan == kF9) {
            g.WorkString = "BT";
            std::int32_t index = 0, number = 0;
            TxnCodeLookup(index, number);
            g.CurrentProcessorCode = 'D';
            selection = m.sel;
            previous = m.prev;
            return Outcome::Return;
        } else if (c == kEnter || c == '#' || scan == kRight) {
            return Choose(g, s, m, selection, previous);
        } else if (c == kCtrlB) {
            RtAlertTone(-1);
        } else if (c == kCtrlE) {
            g.EchoFlag = g.EchoFlag != 0 ? 0 : -1;
        } else if (c == kCtrlP) {
            ShowMessage("Data:" + g.DataDirectory + " Program:" + g.ProgramDirectory, 0, 0);
        } else if (c == kCtrlV) {
        } else if (c == kCtrlX || c == kCtrlY) {
            // Bit 1 shows the trace on the screen, bit 2 writes the trace file; the frame's
            // status line shows them, so the menu starts again.
            g.TraceLevel ^= c == kCtrlX ? 1 : 2;
            selection = m.sel;
            return Outcome::Restart;
        } else if ((scan == kLeft && !mainMenu) || c == '*' || c == kEsc) {
            if (!mainMenu || (g.MenuAutoTypingOption == 0 && g.MenuMainEscBarred == 0)) {
                Leave(g, s, m, selection, previous);
                return Outcome::Return;
            }
        } else if (Upper(c) >= 'A' && Upper(c) <= 'Z') {
            const std::int32_t item = FindLetter(s, m, Upper(c));
            if (item != 0) {
                m.prev = m.sel;
                m.sel = item;
                return Choose(g, s, m, selection, previous);
            }
        } else {
            ShowMessageNum(kMsgKeyRefused, -1, 0);
            if (PassThroughKey(g, scan)) {
                Str next;
                KbdWaitKey(kPassThroughWait, next, 2);
            }
            Str pending;
            InputReset(pending);
        }
        Draw(g, m);
    }
}

}  // namespace

MenuRunnerState& MenuState() {
    EngineGlobals& g = G();
    if (!g.MenuRunnerModule) g.MenuRunnerModule = std::make_shared<MenuRunnerState>();
    return *g.MenuRunnerModule;
}

void MenuRunner(std::int32_t& selection, std::int32_t& previous) {
    for (int restarts = 0;
         RunMenu(selection, previous, restarts >= kRestartLimit) == Outcome::Restart; ++restarts) {
    }
}

}  // namespace zov
