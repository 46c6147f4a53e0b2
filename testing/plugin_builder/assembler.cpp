#include "plugin_builder/assembler.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "plugin_builder/plugin_builder.h"
#include "shared/program_strings.h"

namespace orlen::builder {

namespace {

struct Token {
    enum Kind { kWord, kNumber, kText } kind = kWord;
    std::string text;
    std::int64_t value = 0;
};

struct Line {
    int number = 0;
    std::vector<Token> tokens;
};

// Thrown inside the assembler only, with the line it is about.
struct SourceError : std::runtime_error {
    SourceError(int line, const std::string& what) : std::runtime_error(what), line(line) {}
    int line;
};

bool Equal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool ParseNumber(const std::string& word, std::int64_t* out) {
    std::size_t at = 0;
    bool negative = false;
    if (!word.empty() && (word[0] == '-' || word[0] == '+')) {
        negative = word[0] == '-';
        at = 1;
    }
    int base = 10;
    if (word.size() > at + 2 && word[at] == '0' && (word[at + 1] == 'x' || word[at + 1] == 'X')) {
        base = 16;
        at += 2;
    }
    if (at >= word.size()) return false;
    std::int64_t v = 0;
    for (; at < word.size(); ++at) {
        int d = HexDigit(word[at]);
        if (d < 0 || d >= base) return false;
        v = v * base + d;
        if (v > 0xFFFFFFFFLL) return false;
    }
    *out = negative ? -v : v;
    return true;
}

std::vector<Token> Tokenize(std::string_view text, int line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ';') break;
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        Token t;
        if (c == '"') {
            t.kind = Token::kText;
            for (++i;; ++i) {
                if (i >= text.size()) throw SourceError(line, "text without its closing quote");
                c = text[i];
                if (c == '"') break;
                if (c != '\\') {
                    t.text += c;
                    continue;
                }
                if (++i >= text.size()) throw SourceError(line, "text without its closing quote");
                switch (text[i]) {
                    case 'n':
                        t.text += '\n';
                        break;
                    case 'r':
                        t.text += '\r';
                        break;
                    case 't':
                        t.text += '\t';
                        break;
                    case '\\':
                        t.text += '\\';
                        break;
                    case '"':
                        t.text += '"';
                        break;
                    case 'x': {
                        int hi = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
                        int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
                        if (hi < 0 || lo < 0) throw SourceError(line, "\\x needs two hex digits");
                        t.text += static_cast<char>(hi * 16 + lo);
                        i += 2;
                        break;
                    }
                    default:
                        throw SourceError(line, "unknown escape in a text");
                }
            }
            ++i;
        } else {
            std::size_t end = i;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
                   text[end] != ';' && text[end] != '"')
                ++end;
            t.text = std::string(text.substr(i, end - i));
            if (ParseNumber(t.text, &t.value)) t.kind = Token::kNumber;
            i = end;
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

struct Resource {
    std::string type;
    int id = 0;
    std::string name;
    int line = 0;
    std::vector<Line> body;
};

// Operands of each script command, by opcode: w a word, d a 32-bit value, L a label, z a word
// the command does not read (written as 0, not given in the source), t the text.
const char* const kSignatures[kScriptOpcodes] = {
    "",
    "",
    "w",
    "L",
    "w",
    "t",
    "wwwwzzzz",
    "w",
    "wLt",
    "Lwwt",
    "t",
    "",
    "",
    "",
    "L",
    "dd",
    "Lwwd",
    "",
    "wwd",
    "wL",
    "w",
    "w",
    "",
    "w",
    "wd",
    "wt",
    "wt",
    "Lwwt",
    "",
    "",
    "wz",
    "dzz",
    "wwwwwwwwwwzzzz",
    "dzz",
    "dzz",
    "wwz",
    "wLzzzwwwwzzzz",
    "w",
    "wwwLz",
    "Lwww",
    "wwzt",
    "w",
    "zLwwwwwwww",
    "z",
    "wwz",
};
constexpr int kOpTag = 14, kOpMultSee = 20, kOpSee = 8, kTagMark = 0xFEFE;

class Assembler {
  public:
    std::string Run(std::string_view source) {
        std::vector<Resource> resources = Split(source);
        PluginFile file;
        for (const Resource& r : resources) {
            std::string data = Data(r);
            if (data.size() > 32767) throw SourceError(r.line, "resource over 32767 bytes");
            file.Add(r.type, r.id, r.name, data);
        }
        return file.bytes();
    }

  private:
    std::vector<Resource> Split(std::string_view source) {
        std::vector<Resource> resources;
        Resource* open = nullptr;
        int number = 0;
        std::size_t at = 0;
        while (at <= source.size()) {
            std::size_t end = source.find('\n', at);
            if (end == std::string_view::npos) end = source.size();
            std::string_view text = source.substr(at, end - at);
            if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
            ++number;
            at = end + 1;
            Line line{number, Tokenize(text, number)};
            if (line.tokens.empty()) continue;
            const std::string& head = line.tokens[0].text;
            if (line.tokens[0].kind == Token::kWord && Equal(head, ".equ")) {
                if (line.tokens.size() != 3 || line.tokens[1].kind != Token::kWord)
                    throw SourceError(number, ".equ takes a name and a number");
                constants_[line.tokens[1].text] = Number(line, 2);
            } else if (line.tokens[0].kind == Token::kWord && Equal(head, ".resource")) {
                if (open) throw SourceError(number, ".resource inside a resource");
                if (line.tokens.size() != 4 || line.tokens[1].text.size() != 4 ||
                    line.tokens[3].kind != Token::kText)
                    throw SourceError(number, ".resource takes a type of 4 letters, an id, a name");
                if (line.tokens[3].text.size() > 31)
                    throw SourceError(number, "resource name over 31 characters");
                Resource r;
                r.type = line.tokens[1].text;
                r.id = static_cast<int>(Word(line, 2));
                r.name = line.tokens[3].text;
                r.line = number;
                resources.push_back(std::move(r));
                open = &resources.back();
            } else if (line.tokens[0].kind == Token::kWord && Equal(head, ".end")) {
                if (!open || line.tokens.size() != 1) throw SourceError(number, "stray .end");
                open = nullptr;
            } else {
                if (!open) throw SourceError(number, "outside a resource");
                open->body.push_back(std::move(line));
            }
            if (end == source.size()) break;
        }
        if (open) throw SourceError(open->line, "resource without its .end");
        return resources;
    }

    std::int64_t Number(const Line& line, std::size_t i) const {
        if (i >= line.tokens.size()) throw SourceError(line.number, "a number is missing");
        const Token& t = line.tokens[i];
        if (t.kind == Token::kNumber) return t.value;
        if (t.kind == Token::kWord) {
            auto it = constants_.find(t.text);
            if (it != constants_.end()) return it->second;
        }
        throw SourceError(line.number, "not a number: " + t.text);
    }
    std::int64_t Word(const Line& line, std::size_t i) const {
        std::int64_t v = Number(line, i);
        if (v < -32768 || v > 65535) throw SourceError(line.number, "word out of range");
        return v;
    }
    std::int64_t Long(const Line& line, std::size_t i) const {
        std::int64_t v = Number(line, i);
        if (v < -2147483648LL || v > 0xFFFFFFFFLL)
            throw SourceError(line.number, "value out of 32 bits");
        return v;
    }
    const std::string& Text(const Line& line, std::size_t i) const {
        if (i >= line.tokens.size() || line.tokens[i].kind != Token::kText)
            throw SourceError(line.number, "a text in double quotes is missing");
        return line.tokens[i].text;
    }
    static void NoMore(const Line& line, std::size_t count) {
        if (line.tokens.size() > count) throw SourceError(line.number, "too many operands");
    }

    // A raw data line (.byte, .word, .long, .text); false when the line is none.
    bool Raw(const Line& line, Bytes& out) const {
        const std::string& head = line.tokens[0].text;
        if (line.tokens[0].kind != Token::kWord || head.empty() || head[0] != '.') return false;
        for (std::size_t i = 1; i < line.tokens.size(); ++i) {
            if (Equal(head, ".byte")) {
                std::int64_t v = Number(line, i);
                if (v < -128 || v > 255) throw SourceError(line.number, "byte out of range");
                out.U8(static_cast<int>(v));
            } else if (Equal(head, ".word")) {
                out.I16(static_cast<int>(Word(line, i)));
            } else if (Equal(head, ".long")) {
                out.I32(Long(line, i));
            } else if (Equal(head, ".text")) {
                out.Raw(Text(line, i));
            } else {
                throw SourceError(line.number, "unknown directive " + head);
            }
        }
        return true;
    }

    std::string Data(const Resource& r) {
        if (r.type == "ScrP") return ScriptData(r);
        if (r.type == "PacK" || r.type == "PpcK") return TemplateData(r);
        if (r.type == "AgcY" || r.type == "Issu") return RecordData(r);
        if (r.type == "Rang" || r.type == "STR#" || r.type == "PckT") return ListData(r);
        Bytes out;
        for (const Line& line : r.body)
            if (!Raw(line, out)) throw SourceError(line.number, "only raw data in " + r.type);
        return out.str();
    }

    static int Opcode(const std::string& word) {
        for (int op = 1; op < kScriptOpcodes; ++op)
            if (Equal(word, ProgramString(kStrCommandNames + static_cast<unsigned>(op) - 1)))
                return op;
        return -1;
    }

    std::string ScriptData(const Resource& r) {
        // Labels by name take the numbers that no numbered Tag of the script uses.
        std::map<std::string, int> labels;
        std::set<std::int64_t> taken;
        for (const Line& line : r.body)
            if (line.tokens.size() == 2 && Opcode(line.tokens[0].text) == kOpTag &&
                line.tokens[1].kind == Token::kNumber)
                taken.insert(line.tokens[1].value);
        int next = 1;
        for (const Line& line : r.body) {
            const std::string& head = line.tokens[0].text;
            if (line.tokens[0].kind != Token::kWord || head.size() < 2 || head.back() != ':')
                continue;
            NoMore(line, 1);
            std::string name = head.substr(0, head.size() - 1);
            if (labels.count(name)) throw SourceError(line.number, "label defined twice: " + name);
            while (taken.count(next)) ++next;
            labels[name] = next++;
        }
        auto label = [&](const Line& line, std::size_t i) -> std::int64_t {
            if (i < line.tokens.size() && line.tokens[i].kind == Token::kWord) {
                auto it = labels.find(line.tokens[i].text);
                if (it != labels.end()) return it->second;
                if (!constants_.count(line.tokens[i].text))
                    throw SourceError(line.number, "unknown label " + line.tokens[i].text);
            }
            return Word(line, i);
        };

        Bytes out;
        auto text = [&](const std::string& t, int line) {
            if (t.size() > 255) throw SourceError(line, "text over 255 characters");
            out.PStr(t);
            out.PadTo((out.size() + 1) & ~std::size_t{1});
        };
        for (const Line& line : r.body) {
            const std::string& head = line.tokens[0].text;
            if (line.tokens[0].kind == Token::kWord && head.size() >= 2 && head.back() == ':') {
                out.I16(kOpTag).I16(kTagMark).I16(kTagMark);
                out.I16(labels[head.substr(0, head.size() - 1)]);
                continue;
            }
            if (Raw(line, out)) continue;
            int op = line.tokens[0].kind == Token::kWord ? Opcode(head) : -1;
            if (op < 0) throw SourceError(line.number, "unknown command " + head);
            out.I16(op);
            std::size_t i = 1;
            if (op == kOpTag) out.I16(kTagMark).I16(kTagMark);
            for (const char* s = kSignatures[op]; *s; ++s) {
                switch (*s) {
                    case 'w':
                        out.I16(static_cast<int>(Word(line, i++)));
                        break;
                    case 'd':
                        out.I32(Long(line, i++));
                        break;
                    case 'L':
                        out.I16(static_cast<int>(label(line, i++)));
                        break;
                    case 'z':
                        out.I16(0);
                        break;
                    case 't':
                        text(Text(line, i++), line.number);
                        break;
                }
            }
            if (op == kOpMultSee) {
                // Pairs of label and text, each an entry shaped like a See.
                for (; i < line.tokens.size(); i += 2) {
                    out.I16(kOpSee).I16(0).I16(static_cast<int>(label(line, i)));
                    text(Text(line, i + 1), line.number);
                }
            }
            NoMore(line, i);
        }
        return out.str();
    }

    std::string TemplateData(const Resource& r) {
        static const std::pair<const char*, int> kDirectives[] = {
            {"Length", kDirLength}, {"Number", kDirNumber}, {"EndIf", kDirEndIf}, {"If", kDirIf},
            {"End", kDirEnd},       {"Table", kDirTable},   {"Text", kDirText},
        };
        std::string bytes;
        for (const Line& line : r.body) {
            Bytes data;
            if (Raw(line, data)) {
                bytes += data.str();
                continue;
            }
            const std::string& head = line.tokens[0].text;
            PackTemplate one;
            if (Equal(head, "Literal")) {
                const std::string& t = Text(line, 1);
                NoMore(line, 2);
                for (char c : t) {
                    auto u = static_cast<unsigned char>(c);
                    if (u == 0 || u > 247)
                        throw SourceError(line.number, "literal bytes run from 1 to 247");
                }
                one.Literal(t);
            } else {
                int code = -1;
                for (const auto& [name, value] : kDirectives)
                    if (Equal(head, name)) code = value;
                if (code < 0) throw SourceError(line.number, "unknown directive " + head);
                NoMore(line, 5);
                auto operand = [&](std::size_t i, bool word) -> int {
                    if (i >= line.tokens.size()) return 0;
                    std::int64_t v = word ? Word(line, i) : Number(line, i);
                    if (!word && (v < 0 || v > 255))
                        throw SourceError(line.number, "byte out of range");
                    return static_cast<int>(v);
                };
                one.Directive(code, operand(1, true), operand(2, false), operand(3, false),
                              operand(4, false));
            }
            bytes += one.bytes();
        }
        return bytes;
    }

    std::string RecordData(const Resource& r) {
        AgencyEntry agency;
        IssuerRecord issuer;
        bool blockCheck = agency.block_check;
        const std::map<std::string, int*> fields =
            r.type == "AgcY"
                ? std::map<std::string, int*>{{"kind", &agency.kind},
                                              {"range_list", &agency.range_list},
                                              {"card_type", &agency.card_type},
                                              {"auth_script", &agency.auth_script},
                                              {"multi_script", &agency.multi_script},
                                              {"settle_script", &agency.settle_script},
                                              {"license_issuer", &agency.license_issuer},
                                              {"micr_issuer", &agency.micr_issuer},
                                              {"options", &agency.options},
                                              {"first_batch", &agency.first_batch},
                                              {"buffer_size", &agency.buffer_size},
                                              {"error_limit", &agency.error_limit},
                                              {"last_batch", &agency.last_batch},
                                              {"max_items", &agency.max_items},
                                              {"port_alert_options", &agency.port_alert_options},
                                              {"debit_issuer", &agency.debit_issuer},
                                              {"dedicated_line", &agency.dedicated_line},
                                              {"receive_script", &agency.receive_script},
                                              {"framing", &agency.framing},
                                              {"stx", &agency.stx},
                                              {"etx", &agency.etx}}
                : std::map<std::string, int*>{{"card_type", &issuer.card_type},
                                              {"check_rule", &issuer.check_rule},
                                              {"min_length", &issuer.min_length},
                                              {"max_length", &issuer.max_length},
                                              {"text_item", &issuer.text_item},
                                              {"item_0602", &issuer.item_0602},
                                              {"expiry_flags", &issuer.expiry_flags},
                                              {"id", &issuer.id},
                                              {"default_category", &issuer.default_category},
                                              {"customer_code", &issuer.customer_code},
                                              {"post", &issuer.post},
                                              {"void_option", &issuer.void_option},
                                              {"return_option", &issuer.return_option},
                                              {"deposit", &issuer.deposit},
                                              {"option_bits", &issuer.option_bits}};
        std::set<std::string> given;
        for (const Line& line : r.body) {
            const std::string& name = line.tokens[0].text;
            NoMore(line, 2);
            if (!given.insert(name).second) throw SourceError(line.number, "field given twice");
            if (r.type == "AgcY" && name == "block_check") {
                blockCheck = Word(line, 1) != 0;
                continue;
            }
            auto it = fields.find(name);
            if (it == fields.end()) throw SourceError(line.number, "unknown field " + name);
            *it->second = static_cast<int>(Word(line, 1));
        }
        agency.block_check = blockCheck;
        return r.type == "AgcY" ? agency.bytes() : issuer.bytes();
    }

    std::string ListData(const Resource& r) {
        std::vector<CardRange> ranges;
        std::vector<std::string> strings;
        std::vector<std::pair<int, std::string>> codes;
        for (const Line& line : r.body) {
            const std::string& head = line.tokens[0].text;
            if (r.type == "Rang" && Equal(head, "Range")) {
                NoMore(line, 5);
                if (Text(line, 3).size() > 6 || Text(line, 4).size() > 6)
                    throw SourceError(line.number, "range bounds of at most 6 characters");
                ranges.push_back({static_cast<int>(Word(line, 1)), static_cast<int>(Word(line, 2)),
                                  Text(line, 3), Text(line, 4)});
            } else if (r.type == "STR#" && Equal(head, "String")) {
                NoMore(line, 2);
                if (Text(line, 1).size() > 255) throw SourceError(line.number, "text over 255");
                strings.push_back(Text(line, 1));
            } else if (r.type == "PckT" && Equal(head, "Code")) {
                NoMore(line, 3);
                if (Text(line, 2).size() > 255) throw SourceError(line.number, "text over 255");
                codes.emplace_back(static_cast<int>(Word(line, 1)), Text(line, 2));
            } else {
                throw SourceError(line.number, "not an entry of " + r.type + ": " + head);
            }
        }
        if (r.type == "Rang") return RangeList(ranges);
        if (r.type == "STR#") return StringList(strings);
        return CodeTable(codes);
    }

    std::map<std::string, std::int64_t> constants_;
};

}  // namespace

AssembleResult Assemble(std::string_view source) {
    AssembleResult result;
    try {
        result.bytes = Assembler().Run(source);
        result.ok = true;
    } catch (const SourceError& e) {
        result.line = e.line;
        result.error = e.what();
        result.bytes.clear();
    }
    return result;
}

}  // namespace orlen::builder
