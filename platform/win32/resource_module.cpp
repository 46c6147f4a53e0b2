#include "resource_module.h"

#include <strings.h>

#include <cctype>
#include <charconv>
#include <fstream>
#include <mutex>
#include <sstream>

#include "string_table.h"

namespace win32 {
namespace {

struct Cursor {
    std::string_view line;
    std::size_t at = 0;

    void blanks() {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    }
    std::string_view word() {
        blanks();
        std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
        return line.substr(start, at - start);
    }
    bool done() {
        blanks();
        return at >= line.size();
    }
    bool quoted(std::string& out) {
        blanks();
        if (at >= line.size() || line[at] != '"') return false;
        ++at;
        while (at < line.size() && line[at] != '"') {
            char c = line[at++];
            if (c == '\\') {
                if (at >= line.size()) return false;
                switch (char e = line[at++]) {
                    case 'n':
                        c = '\n';
                        break;
                    case 'r':
                        c = '\r';
                        break;
                    case 't':
                        c = '\t';
                        break;
                    case '\\':
                    case '"':
                        c = e;
                        break;
                    default:
                        return false;
                }
            }
            out += c;
        }
        if (at >= line.size()) return false;
        ++at;
        return true;
    }
};

bool number(std::string_view w, long long& value) {
    if (w.empty()) return false;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
    return ec == std::errc() && p == w.data() + w.size();
}

std::string crlf_lines(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out + "\r\n";
}

std::mutex g_mutex;
struct Loaded {
    std::string name;  // as the loader gave it: the string tables are registered under it
    std::unique_ptr<ResourceModule> module;
};
std::map<std::string, Loaded>& modules() {
    static std::map<std::string, Loaded> m;
    return m;
}
std::string key_of(std::string_view name) {
    std::string k(name);
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

}  // namespace

std::unique_ptr<ResourceModule> ResourceModule::read(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return nullptr;
    }
    std::ostringstream all;
    all << in.rdbuf();
    return parse(all.str(), error);
}

const char* dialog_kind_name(DialogControl::Kind kind) {
    switch (kind) {
        case DialogControl::Kind::kText:
            return "text";
        case DialogControl::Kind::kFrame:
            return "frame";
        case DialogControl::Kind::kRadio:
            return "radio";
        case DialogControl::Kind::kCheck:
            return "check";
        case DialogControl::Kind::kButton:
            return "button";
        case DialogControl::Kind::kEdit:
            return "edit";
    }
    return "text";
}

std::unique_ptr<ResourceModule> ResourceModule::from_library(std::string_view bytes,
                                                             std::string* error) {
    const std::size_t begin = bytes.find(kLibraryBegin);
    if (begin == std::string_view::npos) {
        if (error) *error = "no resource module in the file";
        return nullptr;
    }
    const std::size_t start = begin + kLibraryBegin.size();
    const std::size_t end = bytes.find(kLibraryEnd, start);
    if (end == std::string_view::npos) {
        if (error) *error = "the resource module is cut short";
        return nullptr;
    }
    return parse(bytes.substr(start, end - start), error);
}

std::unique_ptr<ResourceModule> ResourceModule::read_library(const std::string& path,
                                                             std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return nullptr;
    }
    std::ostringstream all;
    all << in.rdbuf();
    return from_library(all.str(), error);
}

const DialogTemplate* ResourceModule::dialog(unsigned id) const {
    auto f = dialogs_.find(id);
    return f == dialogs_.end() ? nullptr : &f->second;
}

std::unique_ptr<ResourceModule> ResourceModule::parse(std::string_view text, std::string* error) {
    auto module = std::make_unique<ResourceModule>();
    std::size_t pos = 0;
    int line_number = 0;
    DialogTemplate* open = nullptr;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Cursor c{line};
        if (c.done() || line[c.at] == '#') continue;
        const std::string_view kind = c.word();
        long long id = 0;
        bool ok = false;
        if (kind == "END") {
            ok = open != nullptr && c.done();
            open = nullptr;
        } else {
            ok = number(c.word(), id) && id >= 0 && id <= 0xFFFF;
            // A dialog's lines are its controls up to END.
            if (ok && (open != nullptr) != (kind == "CONTROL")) ok = false;
        }
        if (kind == "END") {
        } else if (ok && kind == "DIALOG") {
            long long cx = 0, cy = 0, points = 0;
            DialogTemplate t;
            t.id = unsigned(id);
            ok = number(c.word(), cx) && number(c.word(), cy) && number(c.word(), points) &&
                 cx > 0 && cx <= 0x7FFF && cy > 0 && cy <= 0x7FFF && points > 0 && points < 100 &&
                 c.quoted(t.font) && c.quoted(t.caption) && c.done() &&
                 module->dialogs_.count(t.id) == 0;
            if (ok) {
                t.cx = int(cx);
                t.cy = int(cy);
                t.pointSize = int(points);
                const unsigned key = t.id;
                open = &(module->dialogs_[key] = std::move(t));
            }
        } else if (ok && kind == "CONTROL") {
            DialogControl control;
            control.id = unsigned(id);
            static const std::map<std::string_view, DialogControl::Kind> kinds = {
                {"text", DialogControl::Kind::kText},     {"frame", DialogControl::Kind::kFrame},
                {"radio", DialogControl::Kind::kRadio},   {"check", DialogControl::Kind::kCheck},
                {"button", DialogControl::Kind::kButton}, {"edit", DialogControl::Kind::kEdit}};
            const auto k = kinds.find(c.word());
            long long place[4] = {};
            ok = k != kinds.end();
            for (long long& v : place) ok = ok && number(c.word(), v) && v >= 0 && v <= 0x7FFF;
            ok = ok && c.quoted(control.text);
            while (ok && !c.done()) {
                const std::string_view flag = c.word();
                if (flag == "group") {
                    control.groupStart = true;
                } else if (flag == "disabled") {
                    control.disabled = true;
                } else if (flag == "default") {
                    control.isDefault = true;
                } else {
                    ok = false;
                }
            }
            if (ok) {
                control.kind = k->second;
                control.x = int(place[0]);
                control.y = int(place[1]);
                control.cx = int(place[2]);
                control.cy = int(place[3]);
                open->controls.push_back(std::move(control));
            }
        } else if (ok && (kind == "STRING" || kind == "MESSAGE")) {
            std::string value;
            ok = c.quoted(value) && c.done();
            if (ok && kind == "STRING") module->strings_[static_cast<unsigned>(id)] = value;
            if (ok && kind == "MESSAGE")
                module->messages_[static_cast<unsigned>(id)] = crlf_lines(value);
        } else if (ok && kind == "DATA") {
            const std::string_view width = c.word();
            const int bytes = width == "i16" ? 2 : width == "i32" ? 4 : 0;
            ok = bytes != 0;
            std::string& block = module->data_[static_cast<unsigned>(id)];
            while (ok && !c.done()) {
                long long n = 0;
                ok = number(c.word(), n);
                const long long low = bytes == 2 ? -32768 : -2147483648LL;
                const long long high = bytes == 2 ? 65535 : 4294967295LL;
                ok = ok && n >= low && n <= high;
                for (int b = 0; ok && b < bytes; ++b)
                    block +=
                        static_cast<char>((static_cast<unsigned long long>(n) >> (8 * b)) & 0xFF);
            }
        } else {
            ok = false;
        }
        if (!ok) {
            if (error) *error = "line " + std::to_string(line_number) + " is malformed";
            return nullptr;
        }
    }
    if (open != nullptr) {
        if (error) *error = "a dialog has no END";
        return nullptr;
    }
    return module;
}

std::optional<std::string> ResourceModule::string(unsigned id) const {
    auto f = strings_.find(id);
    if (f == strings_.end()) return std::nullopt;
    return f->second;
}

std::optional<std::string> ResourceModule::message(unsigned id) const {
    auto f = messages_.find(id);
    if (f == messages_.end()) return std::nullopt;
    return f->second;
}

std::optional<std::string> ResourceModule::data(unsigned id) const {
    auto f = data_.find(id);
    if (f == data_.end()) return std::nullopt;
    return f->second;
}

bool load_module(const std::string& name, const std::string& path, std::string* error) {
    auto module = ResourceModule::read(path, error);
    if (!module) return false;
    register_string_table(name, module->strings());
    std::lock_guard lock(g_mutex);
    modules()[key_of(name)] = Loaded{name, std::move(module)};
    return true;
}

const ResourceModule* find_module(std::string_view name) {
    std::lock_guard lock(g_mutex);
    auto f = modules().find(key_of(name));
    return f == modules().end() ? nullptr : f->second.module.get();
}

void free_module(std::string_view name) {
    std::string registered;
    {
        std::lock_guard lock(g_mutex);
        auto f = modules().find(key_of(name));
        if (f == modules().end()) return;
        registered = f->second.name;
        modules().erase(f);
    }
    register_string_table(registered, {});
}

std::string format_message_text(std::string_view raw) { return format_message_text(raw, {}); }

std::string format_message_text(std::string_view raw, const std::vector<std::string>& inserts) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%' || i + 1 >= raw.size()) {
            out += raw[i];
            continue;
        }
        const char e = raw[++i];
        if (e == '0') break;
        if (e >= '1' && e <= '9') {
            std::size_t n = static_cast<std::size_t>(e - '0');
            if (i + 1 < raw.size() && std::isdigit(static_cast<unsigned char>(raw[i + 1])))
                n = n * 10 + static_cast<std::size_t>(raw[++i] - '0');
            if (i + 1 < raw.size() && raw[i + 1] == '!') {
                const std::size_t close = raw.find('!', i + 2);
                if (close != std::string_view::npos) i = close;
            }
            if (n <= inserts.size()) out += inserts[n - 1];
            continue;
        }
        switch (e) {
            case 'n':
                out += "\r\n";
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'b':
                out += ' ';
                break;
            default:
                out += e;
                break;
        }
    }
    return out;
}

}  // namespace win32
