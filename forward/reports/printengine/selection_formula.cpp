#include "printengine/selection_formula.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace printengine {

struct FormulaNode {
    enum Op { kConst, kField, kParam, kList, kAnd, kOr, kNot, kEq, kNe, kLt, kLe, kGt, kGe, kIn,
              kLike } op = kConst;
    Value value;        // kConst, and kParam once bound
    std::string name;   // kField, kParam
    std::size_t index = 0;
    std::vector<std::unique_ptr<FormulaNode>> children;
};

namespace {

bool ReadNumber(std::string_view s, double& out) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    if (b == e) return false;
    const auto r = std::from_chars(s.data() + b, s.data() + e, out);
    return r.ec == std::errc() && r.ptr == s.data() + e;
}

struct Token {
    enum Kind { kEnd, kField, kParam, kText, kNumber, kOpen, kClose, kLOpen, kLClose, kComma,
                kOp, kWord } kind = kEnd;
    std::string text;
    double number = 0;
};

class Parser {
  public:
    Parser(std::string_view s, std::string& error) : s_(s), error_(error) {}

    std::unique_ptr<FormulaNode> Run() {
        if (!Next()) return nullptr;
        if (token_.kind == Token::kEnd) {
            auto n = std::make_unique<FormulaNode>();
            n->value.kind = Value::kBool;
            n->value.flag = true;
            return n;
        }
        if (IsWord("and") && !Next()) return nullptr;
        auto n = Or();
        if (n && token_.kind != Token::kEnd) return Fail("unexpected \"" + token_.text + "\"");
        return n;
    }

  private:
    std::unique_ptr<FormulaNode> Fail(const std::string& why) {
        if (error_.empty()) error_ = why + " at " + std::to_string(at_);
        return nullptr;
    }
    bool Bad(const std::string& why) {
        Fail(why);
        return false;
    }
    bool IsWord(const char* w) const { return token_.kind == Token::kWord && token_.text == w; }
    bool IsOp(const char* o) const { return token_.kind == Token::kOp && token_.text == o; }

    bool Next() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        at_ = pos_;
        token_ = {};
        if (pos_ >= s_.size()) return true;
        const char c = s_[pos_];
        if (c == '{') {
            const auto close = s_.find('}', pos_);
            if (close == std::string_view::npos) return Bad("a { without }");
            std::string_view inside = s_.substr(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
            token_.kind = Token::kField;
            if (!inside.empty() && inside[0] == '?') {
                token_.kind = Token::kParam;
                inside.remove_prefix(1);
            }
            if (inside.empty()) return Bad("an empty name");
            token_.text = std::string(inside);
            return true;
        }
        if (c == '"') {
            ++pos_;
            for (;;) {
                if (pos_ >= s_.size()) return Bad("a text without its closing quote");
                if (s_[pos_] == '"') {
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {
                        token_.text += '"';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                token_.text += s_[pos_++];
            }
            token_.kind = Token::kText;
            return true;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            ((c == '-' || c == '.') && pos_ + 1 < s_.size() &&
             std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])))) {
            std::size_t e = pos_ + 1;
            while (e < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[e])) || s_[e] == '.'))
                ++e;
            token_.text = std::string(s_.substr(pos_, e - pos_));
            if (!ReadNumber(token_.text, token_.number)) return Bad("a malformed number");
            pos_ = e;
            token_.kind = Token::kNumber;
            return true;
        }
        if (std::isalpha(static_cast<unsigned char>(c))) {
            std::size_t e = pos_;
            while (e < s_.size() && std::isalpha(static_cast<unsigned char>(s_[e]))) ++e;
            for (std::size_t i = pos_; i < e; ++i)
                token_.text += static_cast<char>(std::tolower(static_cast<unsigned char>(s_[i])));
            pos_ = e;
            token_.kind = Token::kWord;
            return true;
        }
        static const char* const ops[] = {"<>", "<=", ">=", "=", "<", ">"};
        for (const char* o : ops) {
            if (s_.substr(pos_).starts_with(o)) {
                token_.kind = Token::kOp;
                token_.text = o;
                pos_ += std::string_view(o).size();
                return true;
            }
        }
        pos_ += 1;
        token_.text = std::string(1, c);
        switch (c) {
            case '(': token_.kind = Token::kOpen; return true;
            case ')': token_.kind = Token::kClose; return true;
            case '[': token_.kind = Token::kLOpen; return true;
            case ']': token_.kind = Token::kLClose; return true;
            case ',': token_.kind = Token::kComma; return true;
            default: return Bad("unexpected \"" + token_.text + "\"");
        }
    }

    static std::unique_ptr<FormulaNode> Make(FormulaNode::Op op) {
        auto n = std::make_unique<FormulaNode>();
        n->op = op;
        return n;
    }

    std::unique_ptr<FormulaNode> Or() {
        auto left = And();
        while (left && IsWord("or")) {
            if (!Next()) return nullptr;
            auto right = And();
            if (!right) return nullptr;
            auto n = Make(FormulaNode::kOr);
            n->children.push_back(std::move(left));
            n->children.push_back(std::move(right));
            left = std::move(n);
        }
        return left;
    }
    std::unique_ptr<FormulaNode> And() {
        auto left = Not();
        while (left && IsWord("and")) {
            if (!Next()) return nullptr;
            auto right = Not();
            if (!right) return nullptr;
            auto n = Make(FormulaNode::kAnd);
            n->children.push_back(std::move(left));
            n->children.push_back(std::move(right));
            left = std::move(n);
        }
        return left;
    }
    std::unique_ptr<FormulaNode> Not() {
        if (IsWord("not")) {
            if (++depth_ > 200) return Fail("too deeply nested");
            if (!Next()) return nullptr;
            auto inner = Not();
            --depth_;
            if (!inner) return nullptr;
            auto n = Make(FormulaNode::kNot);
            n->children.push_back(std::move(inner));
            return n;
        }
        return Compare();
    }
    std::unique_ptr<FormulaNode> Compare() {
        auto left = Primary();
        if (!left) return nullptr;
        FormulaNode::Op op;
        if (IsOp("=")) op = FormulaNode::kEq;
        else if (IsOp("<>")) op = FormulaNode::kNe;
        else if (IsOp("<")) op = FormulaNode::kLt;
        else if (IsOp("<=")) op = FormulaNode::kLe;
        else if (IsOp(">")) op = FormulaNode::kGt;
        else if (IsOp(">=")) op = FormulaNode::kGe;
        else if (IsWord("in")) op = FormulaNode::kIn;
        else if (IsWord("like")) op = FormulaNode::kLike;
        else return left;
        if (!Next()) return nullptr;
        auto right = Primary();
        if (!right) return nullptr;
        auto n = Make(op);
        n->children.push_back(std::move(left));
        n->children.push_back(std::move(right));
        return n;
    }
    std::unique_ptr<FormulaNode> Primary() {
        std::unique_ptr<FormulaNode> n;
        switch (token_.kind) {
            case Token::kOpen: {
                if (++depth_ > 200) return Fail("too deeply nested");
                if (!Next()) return nullptr;
                n = Or();
                --depth_;
                if (!n) return nullptr;
                if (token_.kind != Token::kClose) return Fail("a ( without )");
                break;
            }
            case Token::kField:
            case Token::kParam:
                n = Make(token_.kind == Token::kField ? FormulaNode::kField : FormulaNode::kParam);
                n->name = token_.text;
                break;
            case Token::kText:
                n = Make(FormulaNode::kConst);
                n->value.text = token_.text;
                break;
            case Token::kNumber:
                n = Make(FormulaNode::kConst);
                n->value.kind = Value::kNumber;
                n->value.number = token_.number;
                n->value.text = token_.text;
                break;
            case Token::kLOpen: {
                n = Make(FormulaNode::kList);
                if (!Next()) return nullptr;
                while (token_.kind != Token::kLClose) {
                    if (token_.kind != Token::kText && token_.kind != Token::kNumber)
                        return Fail("a list holds texts and numbers");
                    Value v;
                    v.text = token_.text;
                    if (token_.kind == Token::kNumber) {
                        v.kind = Value::kNumber;
                        v.number = token_.number;
                    }
                    n->value.list.push_back(std::move(v));
                    if (!Next()) return nullptr;
                    if (token_.kind == Token::kComma) {
                        if (!Next()) return nullptr;
                    } else if (token_.kind != Token::kLClose) {
                        return Fail("a list without ]");
                    }
                }
                n->value.kind = Value::kList;
                break;
            }
            case Token::kEnd: return Fail("the formula ends early");
            default: return Fail("unexpected \"" + token_.text + "\"");
        }
        if (!Next()) return nullptr;
        return n;
    }

    std::string_view s_;
    std::string& error_;
    std::size_t pos_ = 0, at_ = 0;
    int depth_ = 0;
    Token token_;
};

// A text parameter "[1,2,5]" stands for a list of its items.
Value AsList(const Value& v) {
    if (v.kind == Value::kList) return v;
    Value list;
    list.kind = Value::kList;
    std::string_view t = v.text;
    if (v.kind == Value::kText && t.size() >= 2 && t.front() == '[' && t.back() == ']') {
        t = t.substr(1, t.size() - 2);
        std::size_t start = 0;
        while (start <= t.size() && !t.empty()) {
            auto at = t.find(',', start);
            if (at == std::string_view::npos) at = t.size();
            Value item;
            item.text = std::string(t.substr(start, at - start));
            if (ReadNumber(item.text, item.number)) item.kind = Value::kNumber;
            list.list.push_back(std::move(item));
            start = at + 1;
            if (at == t.size()) break;
        }
    } else {
        list.list.push_back(v);
    }
    return list;
}

// <0, 0, >0
int Order(const Value& a, const Value& b) {
    double x, y;
    if ((a.kind == Value::kNumber || b.kind == Value::kNumber)) {
        const bool ax = a.kind == Value::kNumber ? (x = a.number, true) : ReadNumber(a.text, x);
        const bool by = b.kind == Value::kNumber ? (y = b.number, true) : ReadNumber(b.text, y);
        if (ax && by) return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = a.text.compare(b.text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool Truth(const Value& v) {
    switch (v.kind) {
        case Value::kBool: return v.flag;
        case Value::kNumber: return v.number != 0;
        case Value::kList: return !v.list.empty();
        case Value::kText: return !v.text.empty() && v.text != std::string(1, '\0');
    }
    return false;
}

Value Eval(const FormulaNode& n, const std::vector<std::string>& row);

bool Test(const FormulaNode& n, const std::vector<std::string>& row) {
    switch (n.op) {
        case FormulaNode::kAnd: return Test(*n.children[0], row) && Test(*n.children[1], row);
        case FormulaNode::kOr: return Test(*n.children[0], row) || Test(*n.children[1], row);
        case FormulaNode::kNot: return !Test(*n.children[0], row);
        case FormulaNode::kEq: case FormulaNode::kNe: case FormulaNode::kLt:
        case FormulaNode::kLe: case FormulaNode::kGt: case FormulaNode::kGe: {
            const Value a = Eval(*n.children[0], row), b = Eval(*n.children[1], row);
            if (a.kind == Value::kList || b.kind == Value::kList) return false;
            if (a.kind == Value::kBool || b.kind == Value::kBool) {
                const bool same = Truth(a) == Truth(b);
                return n.op == FormulaNode::kEq ? same : (n.op == FormulaNode::kNe && !same);
            }
            const int c = Order(a, b);
            switch (n.op) {
                case FormulaNode::kEq: return c == 0;
                case FormulaNode::kNe: return c != 0;
                case FormulaNode::kLt: return c < 0;
                case FormulaNode::kLe: return c <= 0;
                case FormulaNode::kGt: return c > 0;
                default: return c >= 0;
            }
        }
        case FormulaNode::kIn: {
            const Value a = Eval(*n.children[0], row);
            const Value list = AsList(Eval(*n.children[1], row));
            for (const auto& item : list.list)
                if (Order(a, item) == 0) return true;
            return false;
        }
        case FormulaNode::kLike: {
            const Value a = Eval(*n.children[0], row);
            const Value list = AsList(Eval(*n.children[1], row));
            for (const auto& item : list.list)
                if (LikeMatch(a.text, item.text)) return true;
            return false;
        }
        default: return Truth(Eval(n, row));
    }
}

Value Eval(const FormulaNode& n, const std::vector<std::string>& row) {
    switch (n.op) {
        case FormulaNode::kConst: case FormulaNode::kList: case FormulaNode::kParam:
            return n.value;
        case FormulaNode::kField: {
            Value v;
            if (n.index < row.size()) v.text = row[n.index];
            return v;
        }
        default: {
            Value v;
            v.kind = Value::kBool;
            v.flag = Test(n, row);
            return v;
        }
    }
}

bool BindNode(FormulaNode& n, const std::vector<std::string>& fields,
              const std::vector<std::pair<std::string, Value>>& parameters, std::string& error) {
    if (n.op == FormulaNode::kField) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i] == n.name) {
                n.index = i;
                return true;
            }
        error = "The selection formula names the unknown field {" + n.name + "}.";
        return false;
    }
    if (n.op == FormulaNode::kParam) {
        for (const auto& [name, value] : parameters)
            if (name == n.name) {
                n.value = value;
                return true;
            }
        error = "The selection formula names the unknown parameter {?" + n.name + "}.";
        return false;
    }
    for (auto& c : n.children)
        if (!BindNode(*c, fields, parameters, error)) return false;
    return true;
}

}  // namespace

SelectionFormula::SelectionFormula() = default;
SelectionFormula::~SelectionFormula() = default;
SelectionFormula::SelectionFormula(SelectionFormula&&) noexcept = default;
SelectionFormula& SelectionFormula::operator=(SelectionFormula&&) noexcept = default;

bool SelectionFormula::Parse(std::string_view text, std::string& error) {
    error.clear();
    Parser parser(text, error);
    root_ = parser.Run();
    if (!root_ && error.empty()) error = "a malformed formula";
    return root_ != nullptr;
}

bool SelectionFormula::Bind(const std::vector<std::string>& fields,
                            const std::vector<std::pair<std::string, Value>>& parameters,
                            std::string& error) {
    return root_ && BindNode(*root_, fields, parameters, error);
}

bool SelectionFormula::Selects(const std::vector<std::string>& row) const {
    return root_ && Test(*root_, row);
}

bool LikeMatch(std::string_view text, std::string_view pattern) {
    // Iterative with one back-track point: linear enough for any pattern.
    std::size_t t = 0, p = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace printengine
