#include "form/mnemonics.h"

#include <algorithm>
#include <cctype>

namespace station {
namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool SameChar(char a, char b) { return Upper(a) == Upper(b); }

void BlankOut(std::string& text, char c) {
    for (char& x : text)
        if (SameChar(x, c)) x = ' ';
}

}  // namespace

void CRuntimeAccelTable::Create(const AccelEntry* entries, const AccelHandler* handlers, int count) {
    if (!entries || !handlers) return;
    created_ = false;
    entries_.clear();
    handlers_.clear();
    count_ = 0;
    borrowed_ = false;
    count_ = count;
    if (count <= 0) return;
    entries_.assign(entries, entries + count);
    handlers_.assign(handlers, handlers + count);
    created_ = true;
}

void CRuntimeAccelTable::Destroy() {
    if (borrowed_ || !created_) return;
    created_ = false;
    entries_.clear();
    handlers_.clear();
    count_ = 0;
}

bool CRuntimeAccelTable::Translate(ui::Window* window, const ui::Message& message) const {
    if (!created_ || !window) return false;
    if (message.message != ui::kWmKeyDown && message.message != kWmSysKeyDown) return false;
    const bool alt = message.message == kWmSysKeyDown;
    // Shift and Control travel in lparam as the entries' flag bits.
    const unsigned modifiers =
        static_cast<unsigned>(message.lparam) & (kAccelShift | kAccelControl);
    auto key = [](std::uintptr_t k) { return k >= 'a' && k <= 'z' ? k - 'a' + 'A' : k; };
    for (const AccelEntry& e : entries_) {
        if (((e.flags & kAccelAlt) != 0) != alt) continue;
        if ((e.flags & (kAccelShift | kAccelControl)) != modifiers) continue;
        if (key(e.key) != key(message.wparam & 0xFFFF)) continue;
        window->Send(ui::kWmCommand, e.command, 0);
        return true;
    }
    return false;
}

const AccelHandler* CRuntimeAccelTable::FindHandler(int commandId) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].command == static_cast<std::uint16_t>(commandId)) return &handlers_[i];
    return nullptr;
}

bool CRuntimeAccelTable::Dispatch(int commandId) const {
    const AccelHandler* handler = FindHandler(commandId);
    return handler && *handler && (*handler)(commandId) != 0;
}

char GetMnemonicChar(const std::string& text) {
    const std::size_t at = text.find('&');
    return at == std::string::npos || at + 1 >= text.size() ? ' ' : text[at + 1];
}

void RemoveBlanks(std::string& text) { std::erase(text, ' '); }

void CompactCandidates(std::vector<std::string>& candidates) {
    for (std::string& c : candidates) RemoveBlanks(c);
}

void RemoveTakenMnemonics(const std::vector<std::string>& fixed,
                          std::vector<std::string>& candidates) {
    for (const std::string& label : fixed) {
        const char taken = GetMnemonicChar(label);
        for (std::string& c : candidates) BlankOut(c, taken);
    }
}

void RemoveRepeatedChars(std::vector<std::string>& candidates) {
    for (std::string& c : candidates) {
        const std::string before = c;
        for (std::size_t i = 1; i < c.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (SameChar(before[i], before[j])) {
                    c[i] = ' ';
                    break;
                }
    }
}

void RemoveCharsInSet(std::vector<std::string>& candidates, const std::string& set) {
    for (std::string& c : candidates)
        for (char& x : c)
            if (set.find(Upper(x)) != std::string::npos) x = ' ';
}

bool IsCharInOtherCandidates(const std::vector<std::string>& candidates, char c, std::size_t own) {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (i == own) continue;
        for (char x : candidates[i])
            if (SameChar(x, c)) return true;
    }
    return false;
}

void PickMnemonics(std::vector<std::string>& candidates, std::string& chosen) {
    chosen.resize(candidates.size(), ' ');
    for (std::size_t i = 0; i < candidates.size(); ++i)
        for (char c : candidates[i]) {
            if (c == ' ' || IsCharInOtherCandidates(candidates, c, i)) continue;
            chosen[i] = c;
            break;
        }
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (chosen[i] != ' ') candidates[i].assign(candidates[i].size(), ' ');
    CompactCandidates(candidates);
    AssignRemainingMnemonics(chosen, candidates);
}

void AssignRemainingMnemonics(std::string& chosen, std::vector<std::string>& candidates) {
    struct MnemonicCandidate {
        std::size_t index;
        std::size_t count;
        std::string candidate;
        char chosen;
    };
    const std::size_t n = candidates.size();
    chosen.resize(n, ' ');
    std::vector<MnemonicCandidate> work;
    for (std::size_t i = 0; i < n; ++i)
        work.push_back({i, candidates[i].size(), candidates[i], chosen[i]});
    for (std::size_t c = 0; c < n; ++c)
        for (std::size_t l = n - 1; l > c; --l)
            if (work[l].count < work[l - 1].count) std::swap(work[l], work[l - 1]);
    for (std::size_t k = 0; k < n; ++k) {
        MnemonicCandidate& entry = work[k];
        if (entry.chosen != ' ') continue;
        const std::size_t at = entry.candidate.find_first_not_of(' ');
        if (at == std::string::npos) continue;
        entry.chosen = entry.candidate[at];
        entry.candidate.assign(entry.candidate.size(), ' ');
        for (std::size_t later = k + 1; later < n; ++later) BlankOut(work[later].candidate, entry.chosen);
    }
    for (const MnemonicCandidate& entry : work) {
        candidates[entry.index] = entry.candidate;
        chosen[entry.index] = entry.chosen;
    }
}

void InsertMnemonicMarks(std::vector<std::string>& texts, const std::string& chosen) {
    for (std::size_t i = 0; i < texts.size() && i < chosen.size(); ++i) {
        if (chosen[i] == ' ') continue;
        for (std::size_t p = 0; p < texts[i].size(); ++p)
            if (SameChar(texts[i][p], chosen[i])) {
                texts[i].insert(p, 1, '&');
                break;
            }
    }
}

void ChooseMnemonics(const std::vector<std::string>& menuTexts, std::vector<std::string>& names,
                     std::string& letters) {
    for (std::string& name : names)
        std::transform(name.begin(), name.end(), name.begin(), Upper);
    std::vector<std::string> copies = names;
    RemoveTakenMnemonics(menuTexts, names);
    RemoveRepeatedChars(names);
    RemoveCharsInSet(names, kExcludedMnemonicChars);
    RemoveCharsInSet(copies, "&");
    letters.assign(names.size(), ' ');
    PickMnemonics(names, letters);
    names = copies;
    InsertMnemonicMarks(names, letters);
}

void AssignButtonMnemonics(const std::vector<std::pair<std::string, bool>>& namesShown,
                           const std::vector<std::string>& menuTexts, std::string& letters,
                           std::map<std::string, std::string>& tabTexts) {
    std::vector<std::string> names;
    for (const auto& [name, shown] : namesShown)
        if (shown) names.push_back(name);
    std::vector<std::string> marked = names;
    ChooseMnemonics(menuTexts, marked, letters);
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string display = names[i];
        FormatLabelText(display);
        const std::size_t amp = marked[i].find('&');
        if (amp == std::string::npos || amp + 1 >= marked[i].size()) {
            tabTexts[names[i]] = display;
            continue;
        }
        const char letter = marked[i][amp + 1];
        std::size_t at = display.find(letter);
        if (at == std::string::npos) at = display.find(Lower(letter));
        tabTexts[names[i]] =
            at == std::string::npos ? marked[i] : display.substr(0, at) + "&" + display.substr(at);
    }
}

void FormatLabelText(std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    text = first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (text.empty() || text == "ZIP") return;
    if (const std::size_t tilde = text.find('~'); tilde != std::string::npos)
        text = tilde + 5 <= text.size() ? text.substr(tilde + 5) : std::string();
    if (text.empty()) return;
    std::transform(text.begin(), text.end(), text.begin(), Lower);
    text[0] = Upper(text[0]);
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (IsLetter(c) || std::string(" &(-./").find(c) == std::string::npos) continue;
        if (i + 1 < text.size()) {
            text[i + 1] = Upper(text[i + 1]);
            ++i;
        }
    }
    for (std::size_t at = text.find(" Id"); at != std::string::npos; at = text.find(" Id", at + 1))
        if (at + 3 == text.size() || !IsLetter(text[at + 3])) text[at + 2] = 'D';
    for (std::size_t at = text.find("Vat "); at != std::string::npos; at = text.find("Vat ", at + 1))
        if (at == 0 || !IsLetter(text[at - 1])) text.replace(at, 4, "VAT ");
}

}  // namespace station
