#include "definitions.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "win32/file_names.h"

namespace zqsetup {
namespace {

constexpr std::size_t kLineLimit = 254;
constexpr const char* kBankPhrase = "Assigned by Bank/ISO/Processor";
constexpr const char* kNotSetUp = "NOTSETUP";

bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(win32::map_file_name(path), std::ios::binary);
    if (!in) return false;
    std::stringstream all;
    all << in.rdbuf();
    lines = SplitLines(all.str());
    for (auto& l : lines)
        if (l.size() > kLineLimit) l.resize(kLineLimit);
    return true;
}

int Decimal(const std::vector<std::string>& v, std::size_t i) {
    return i < v.size() ? static_cast<int>(std::strtol(v[i].c_str(), nullptr, 10)) : 0;
}

// The widest value a set-file line holds, as one quoted field of a line the reader takes whole.
constexpr long kWidestField = static_cast<long>(kLineLimit) - 2;

// A length of a definition line, kept within what a set file can hold: a default of "`" and
// every copy of the definition are as wide as its maximum.
int Length(const std::vector<std::string>& v, std::size_t i, long lowest) {
    const long n = i < v.size() ? std::strtol(v[i].c_str(), nullptr, 10) : 0;
    return static_cast<int>(std::clamp(n, lowest, kWidestField));
}
std::string At(const std::vector<std::string>& v, std::size_t i) {
    return i < v.size() ? v[i] : std::string();
}

// Codes of three characters, each followed by one separator, from the start of the text; the
// codes end where the text does.
std::vector<std::string> CodeList(std::string_view text) {
    std::vector<std::string> codes;
    for (std::size_t at = 0; at + 3 <= text.size(); at += 4) {
        codes.emplace_back(text.substr(at, 3));
        if (at + 3 >= text.size() || text[at + 3] == '"') break;
    }
    return codes;
}

// The text after the n-th comma of the line (n counted from 1), empty when there are fewer.
std::string_view AfterComma(std::string_view line, int n, std::size_t from = 0) {
    std::size_t at = from;
    for (int i = 0; i < n; ++i) {
        at = line.find(',', at);
        if (at == std::string_view::npos) return {};
        ++at;
    }
    return line.substr(at);
}

FieldDefinition Placeholder() {
    FieldDefinition f;
    f.code = "BAD";
    f.label = "BAD FIELD";
    f.type = 1;
    f.flags = kFlagReadOnly;
    return f;
}

bool IsDebit(int card) { return card == 8; }
bool IsCheck(int card) { return card == 9; }
bool IsPrivateLabel(int card) { return card >= 12 && card <= 16; }

const char* KindLetter(int card) { return IsDebit(card) ? "D" : IsCheck(card) ? "G" : "C"; }

// Whether a processor block's key serves the card.
bool KeyMatches(const std::string& key, char code, int card) {
    if (key.empty() || key[0] != code) return false;
    if (key.size() == 1 && code != '~') return true;
    if (key.size() >= 3) {
        const char k = key[2];
        if (k == 'C' && !IsDebit(card) && !IsCheck(card)) return true;
        if (k == 'D' && IsDebit(card)) return true;
        if (k == 'G' && IsCheck(card)) return true;
    }
    return key.size() >= 2 && key[1] == '4' && card == 12;
}

struct ProcessorBlock {
    std::vector<std::string> merchantCodes, phoneCodes;
};

std::vector<std::string> PhoneCodes(const std::string& line) {
    const auto fields = SplitQuotedLine(line);
    const std::string second = At(fields, 1);
    if (!second.empty() && second[0] == '#')
        return {"PHN", "net", "PHA", "net", "phs", "net", "phx", "net", "PHV", "PHH", "GK1", "GK2"};
    if (!second.empty() && second[0] == '*')
        return {"PHN", "net", "PHA", "net", "PHS", "net", "PHX", "net", "PHV", "PHH"};
    if (!second.empty() && second[0] == '|') {
        std::vector<std::string> codes = {"PHN", "NET", "PHA", "NET", "PHS",
                                          "NET", "PHX", "NET", "PHV", "PHH"};
        for (auto& c : CodeList(std::string_view(second).substr(1))) codes.push_back(c);
        return codes;
    }
    // The codes follow the second comma after the second field's start.
    const std::size_t start = line.find(",\"");
    if (start == std::string::npos) return {};
    return CodeList(AfterComma(line, 2, start + 1));
}

bool FindProcessorBlock(const SetupData& data, char code, int card, ProcessorBlock& block) {
    std::vector<std::string> lines;
    if (!ReadLines(data.dataDirectory + kLayoutFileName, lines)) return false;
    std::size_t i = 0;
    for (int bars = 0; i < lines.size() && bars < 5; ++i)
        if (lines[i].rfind("\"|\"", 0) == 0) ++bars;
    while (i < lines.size()) {
        const std::string key = At(SplitQuotedLine(lines[i]), 0);
        const std::string fieldLine = i + 1 < lines.size() ? lines[i + 1] : std::string();
        const std::string second = i + 3 < lines.size() ? lines[i + 3] : std::string();
        std::size_t phone = i + 4;
        if (second.size() >= 4 && second[3] == 'X') phone += 3;
        const std::string phoneLine = phone < lines.size() ? lines[phone] : std::string();
        if (KeyMatches(key, code, card)) {
            block.merchantCodes = CodeList(AfterComma(fieldLine, 3));
            block.phoneCodes = PhoneCodes(phoneLine);
            return true;
        }
        i = phone + 1;
    }
    return false;
}

// Default phone numbers of VANDRELL.phn for the processor and the card's kind, or none.
std::vector<std::string> DefaultPhones(const SetupData& data, char code, int card) {
    std::vector<std::string> lines;
    if (!ReadLines(data.dataDirectory + kPhoneFileName, lines)) return {};
    const char kind = KindLetter(card)[0];
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.size() < 3 || l[0] != '"' || l[1] != code) continue;
        if (l[2] != kind && l[2] != '"') continue;
        auto fields = SplitQuotedLine(l);
        fields.erase(fields.begin());
        return fields;
    }
    return {};
}

// The field's value cut out of the stored text for a record built from it.
struct TextCutter {
    std::string text;
    std::size_t at = 0;
    std::size_t fixedWidth = 0;

    TextCutter(std::string t, const std::vector<FieldDefinition>& fields) : text(std::move(t)) {
        for (const auto& f : fields) {
            const std::size_t max = static_cast<std::size_t>(f.maxLength);
            const std::size_t min = static_cast<std::size_t>(f.MinimumSize());
            if (f.type == kTypePaddedDigits)
                fixedWidth += max;
            else if (min >= max)
                fixedWidth += min;
        }
    }
    static std::string DefaultOf(const FieldDefinition& f) {
        std::string v = f.defaultValue;
        if (f.type == kTypePaddedDigits && v.size() < static_cast<std::size_t>(f.maxLength))
            v.insert(0, static_cast<std::size_t>(f.maxLength) - v.size(), '0');
        return v;
    }
    std::string Next(const FieldDefinition& f, bool last = false) {
        const std::size_t remaining = text.size() - at;
        const std::size_t min = static_cast<std::size_t>(f.MinimumSize());
        const std::size_t max = static_cast<std::size_t>(f.maxLength);
        std::size_t take;
        if (last || remaining < min) {
            if (remaining == 0) return DefaultOf(f);
            take = remaining;
        } else if (f.type == kTypePaddedDigits) {
            take = max;
        } else if (min < max) {
            take = text.size() > fixedWidth ? text.size() - fixedWidth : 0;
        } else {
            take = min;
        }
        if (take > remaining) take = remaining;
        std::string v = text.substr(at, take);
        at += take;
        return v;
    }
};

bool LabelNamesMerchantNumber(const std::string& label) {
    for (const char* mark :
         {"Merchant No", "Merchant #", "Merchant Number", "Merchant SE #", "AMERICAN EXPRESS SE #"})
        if (label.find(mark) != std::string::npos) return true;
    return false;
}

std::string Value(const SetupData& data, int record, int n) {
    return data.GetFieldText(record, n).value_or(std::string());
}

}  // namespace

std::string ExpandHelpText(const std::string& help) {
    const std::size_t n = help.size();
    if (n >= 2 && help[n - 2] == '`') {
        const std::string head = help.substr(0, n - 2);
        switch (help[n - 1]) {
            case 'A':
                return head + "Assigned by American Express";
            case 'D':
                return head + "Assigned by Novus Card Services";
            case 'a':
                return head + "Code For Authorizing Processor";
            case 's':
                return head + "Code For Settlement/Closing Processor";
            default:
                return head + kBankPhrase;
        }
    }
    if (n >= 1 && (help[n - 1] == '`' || help[0] == '-'))
        return help.substr(0, n - 1) + kBankPhrase;
    return help;
}

FieldDefinition FindFieldDefinition(const SetupData& data, const std::string& code) {
    for (const auto& d : data.definitions)
        if (d.code == code) return d;
    return Placeholder();
}

std::string FindProcessorName(const SetupData& data, const std::string& codeOrName, Kind kind) {
    if (codeOrName.size() == 1) {
        for (const auto& p : data.processors) {
            const bool offers = kind == Kind::kCredit  ? p.credit
                                : kind == Kind::kDebit ? p.debit
                                                       : p.check;
            if (p.code == codeOrName[0] && offers) return p.name;
        }
        return {};
    }
    for (const auto& p : data.processors)
        if (p.name == codeOrName) return std::string(1, p.code);
    return {};
}

bool LoadDefinitions(SetupData& data, std::string& missingPath) {
    std::vector<std::string> cde, dat;
    const std::string cdePath = data.dataDirectory + kCodeFileName;
    const std::string datPath = data.dataDirectory + kLayoutFileName;
    if (!ReadLines(cdePath, cde)) {
        missingPath = cdePath;
        return false;
    }
    if (!ReadLines(datPath, dat)) {
        missingPath = datPath;
        return false;
    }
    data.processors.clear();
    data.definitions.clear();
    std::size_t i = 0;
    for (; i < cde.size(); ++i) {
        const auto v = SplitQuotedLine(cde[i]);
        const std::string key = At(v, 0);
        if (!key.empty() && key[0] == '|') {
            ++i;
            break;
        }
        if (key.empty()) continue;
        ProcessorEntry p;
        p.code = key[0];
        p.name = At(v, 1);
        const std::string kinds = At(v, 2);
        p.credit = kinds.find('C') != std::string::npos;
        p.debit = kinds.find('D') != std::string::npos;
        p.check = kinds.find('G') != std::string::npos;
        data.processors.push_back(p);
    }
    for (; i < cde.size(); ++i) {
        const auto v = SplitQuotedLine(cde[i]);
        const std::string code = At(v, 0);
        if (code.empty() || code[0] == '|') continue;
        FieldDefinition f;
        f.code = code.substr(0, 3);
        f.label = At(v, 1);
        f.defaultValue = At(v, 2);
        f.type = Decimal(v, 3);
        f.minLength = Length(v, 4, -kWidestField);
        f.maxLength = Length(v, 5, 0);
        f.flags = Decimal(v, 6);
        f.help = ExpandHelpText(At(v, 7));
        if (!f.defaultValue.empty() && f.defaultValue[0] == '`')
            f.defaultValue.assign(static_cast<std::size_t>(f.maxLength), '0');
        data.definitions.push_back(std::move(f));
    }

    for (auto& r : data.records) r = {};
    for (const auto& line : dat) {
        const auto v = SplitQuotedLine(line);
        const std::string layout = At(v, 1);
        if (layout.size() < 3 || layout[0] != 'D') continue;
        const std::string_view rest = std::string_view(layout).substr(2);
        const std::size_t comma = rest.find(',');
        if (comma == std::string_view::npos) continue;
        const int number =
            static_cast<int>(std::strtol(std::string(rest.substr(0, comma)).c_str(), nullptr, 10));
        if (number < 1 || number > kSetFileRecords) continue;
        auto& record = data.records[static_cast<std::size_t>(number)];
        record.name = At(v, 0);
        record.fields.clear();
        // The codes run to the closing quote, which SplitQuotedLine has taken off.
        for (const auto& code : CodeList(std::string(rest.substr(comma + 1)) + "\"")) {
            FieldDefinition f = FindFieldDefinition(data, code);
            f.value = f.defaultValue;
            record.fields.push_back(std::move(f));
        }
        if (number == 16) break;
    }
    data.records[0].name = "Credit Cards";
    data.records[0].fields = data.records[3].fields;

    data.creditNames.clear(), data.creditCodes.clear(), data.debitNames.clear();
    data.debitCodes.clear(), data.checkNames.clear(), data.checkCodes.clear();
    for (const auto& p : data.processors) {
        const std::string code(1, p.code);
        if (p.credit) data.creditNames.push_back(p.name), data.creditCodes.push_back(code);
        if (p.debit) data.debitNames.push_back(p.name), data.debitCodes.push_back(code);
        if (p.check) data.checkNames.push_back(p.name), data.checkCodes.push_back(code);
    }
    data.definitionsLoaded = true;
    data.modified = false;
    return true;
}

bool BuildProcessorRecords(SetupData& data, int card, const std::string& processor) {
    const char code = processor.empty() ? '-' : processor[0];
    const bool amex = code == 'A' || code == '9';
    const int stored = amex ? 6 : card;
    const bool dbo = data.dboSplit;
    data.dboSplit = false;
    ProcessorBlock block;
    data.records[kMerchantFieldsRecord] = {};
    data.records[kPhoneFieldsRecord] = {};
    if (!FindProcessorBlock(data, code, card, block)) return false;

    std::string text;
    if (card >= 3 && card <= 7)
        text = Value(data, 1, dbo ? 7 : amex ? 3 : card - 3);
    else if (card == 8 || card == 9)
        text = Value(data, 1, card - 3);
    else if (IsPrivateLabel(card)) {
        if (code == '~') {
            text = Value(data, card, 19);
        } else {
            const std::string f17 = Value(data, card, 17);
            const std::size_t tilde = f17.find('~');
            text = tilde == std::string::npos ? std::string() : f17.substr(tilde + 1);
        }
    }

    auto& merchant = data.records[kMerchantFieldsRecord];
    merchant.name = "Merchant";
    for (const auto& c : block.merchantCodes)
        merchant.fields.push_back(FindFieldDefinition(data, c));
    TextCutter cut(text, merchant.fields);
    bool positionFound = false;
    for (std::size_t i = 0; i < merchant.fields.size(); ++i) {
        auto& f = merchant.fields[i];
        f.value = cut.Next(f);
        if (!positionFound && LabelNamesMerchantNumber(f.label) &&
            card < static_cast<int>(data.merchantNumbers.size())) {
            data.merchantNumbers[static_cast<std::size_t>(card)].position = static_cast<int>(i);
            positionFound = true;
        }
    }

    auto& phones = data.records[kPhoneFieldsRecord];
    phones.name = "Phone";
    for (const auto& c : block.phoneCodes) phones.fields.push_back(FindFieldDefinition(data, c));
    static constexpr int kPositions[] = {2, 4, 5, 7, 8, 10, 11, 13, 14, 15};
    const auto defaults = DefaultPhones(data, code, card);
    std::vector<FieldDefinition> rest;
    std::size_t j = 0;
    for (; j < phones.fields.size() && j < std::size(kPositions); ++j) {
        const int pos = kPositions[j];
        std::string v = Value(data, stored, pos - 1);
        static constexpr int kPhonePositions[] = {2, 5, 8, 11, 14, 15};
        for (std::size_t d = 0; d < std::size(kPhonePositions); ++d) {
            if (pos != kPhonePositions[d]) continue;
            if ((v.empty() || v.find("800PHONE#") != std::string::npos) && d < defaults.size() &&
                !defaults[d].empty())
                v = defaults[d];
        }
        phones.fields[j].value = v;
    }
    if (j < phones.fields.size()) {
        const std::vector<FieldDefinition> tail(phones.fields.begin() + static_cast<long>(j),
                                                phones.fields.end());
        TextCutter extra(dbo ? Value(data, 1, 8) : Value(data, stored, 18), tail);
        for (; j < phones.fields.size(); ++j)
            phones.fields[j].value = extra.Next(phones.fields[j], j + 1 == phones.fields.size());
    }
    return true;
}

void StoreProcessorRecords(SetupData& data, int card, const std::string& processor) {
    data.modified = true;
    std::string joined;
    for (const auto& f : data.records[kMerchantFieldsRecord].fields) joined += f.value;
    auto set = [&data](int r, int n, const std::string& v) {
        if (auto* f = data.Field(r, n)) f->value = v;
    };
    if (card >= 3 && card <= 9) {
        set(1, card - 3, joined);
    } else if (IsPrivateLabel(card)) {
        if (processor == "~") {
            set(card, 19, joined);
        } else {
            const std::string f17 = Value(data, card, 17);
            set(card, 17, f17.substr(0, f17.find('~')) + "~" + joined);
        }
    }
    if (card < static_cast<int>(data.merchantNumbers.size()) &&
        data.merchantNumbers[static_cast<std::size_t>(card)].position >= 0)
        set(card, 0, data.merchantNumbers[static_cast<std::size_t>(card)].text);
    static constexpr int kFields[] = {1, 3, 4, 6, 7, 9, 10, 12, 13, 14};
    const auto& phones = data.records[kPhoneFieldsRecord].fields;
    std::string extra;
    for (std::size_t j = 0; j < phones.size(); ++j) {
        if (j < std::size(kFields))
            set(card, kFields[j], phones[j].value);
        else
            extra += phones[j].value;
    }
    if (phones.size() > std::size(kFields)) set(card, 18, extra);
}

void CopyCardSetup(SetupData& data, int target, int source) {
    data.modified = true;
    data.SetFieldText(1, target - 3, Value(data, 1, source - 3), false);
    for (int n = 0; n <= 14; ++n) data.SetFieldText(target, n, Value(data, source, n), false);
    data.SetFieldText(target, 18, Value(data, source, 18), false);
    if (target < static_cast<int>(data.merchantNumbers.size()) &&
        source < static_cast<int>(data.merchantNumbers.size()))
        data.merchantNumbers[static_cast<std::size_t>(target)] =
            data.merchantNumbers[static_cast<std::size_t>(source)];
}

void MarkCardNotSetUp(SetupData& data, int card) {
    data.modified = true;
    data.SetFieldText(1, card - 3, kNotSetUp, false);
    for (int n = 0; n <= 14; ++n) data.SetFieldText(card, n, "", false);
    data.SetFieldText(card, 18, "", false);
}

void MergeRecords(SetupData& into, const SetupData& from) {
    for (int r : {2, 10, 11, 17}) {
        auto& target = into.records[static_cast<std::size_t>(r)].fields;
        const auto& source = from.records[static_cast<std::size_t>(r)].fields;
        for (std::size_t i = 0; i < target.size() && i < source.size(); ++i)
            if (target[i].code == source[i].code) target[i].value = source[i].value;
    }
}

}  // namespace zqsetup
