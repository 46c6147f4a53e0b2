#include "iisnudge.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>

#include "jw_log.h"
#include "registry/registry.h"
#include "web_common.h"
#include "win32/file_names.h"

namespace iisnudge {

namespace {

constexpr std::size_t kMaxPath = 260;

std::unique_ptr<JwLog> MakeLog() {
    return jltweb::MakeLog("IISNudge", kLogKey, reinterpret_cast<const void*>(&MakeLog));
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string FormDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && Hex(text[i + 1]) >= 0 &&
                   Hex(text[i + 2]) >= 0) {
            out += static_cast<char>(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::string ShopperIdFromQuery(std::string_view query) {
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const std::size_t eq = pair.find('=');
        if (eq != std::string_view::npos && SameName(FormDecode(pair.substr(0, eq)), "ShopperID"))
            return FormDecode(pair.substr(eq + 1));
    }
    return {};
}

int GetExtensionVersion(WebExtensionVersion* version) {
    return jltweb::ExtensionVersion(version, kDescription);
}

int HttpExtensionProc(WebExtensionBlock* block) {
    if (!block) return WEB_EXTENSION_ERROR;
    const auto log = MakeLog();
    const std::string shopper = ShopperIdFromQuery(block->query ? block->query : "");
    log->eWrite(JwLog::kInformation, 1, 1, shopper);
    const auto folder =
        registry::read_string(registry::Hive::LocalMachine, kFolderKey, kFolderValue);
    if (!folder) {
        log->eWrite(JwLog::kError, 2, 4, kFolderKey, kFolderValue);
        return WEB_EXTENSION_ERROR;
    }
    const std::string path = folder->substr(0, kMaxPath) + shopper + ".txt";
    if (path.size() >= kMaxPath) {
        log->eWrite(JwLog::kError, 1, 5, std::to_string(path.size()));
        return WEB_EXTENSION_ERROR;
    }
    // An id that could name a file outside the folder names no wake-up file.
    std::ifstream in;
    if (jltweb::SafeFileName(shopper)) in.open(win32::map_file_name(path), std::ios::binary);
    if (!in.is_open()) {
        log->eWrite(JwLog::kError, 1, 2, path);
        return WEB_EXTENSION_ERROR;
    }
    std::string file;
    try {
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::bad_alloc&) {
        log->eWrite(JwLog::kError, 1, 3, path);
        return WEB_EXTENSION_ERROR;
    }
    // The file carries its own header lines: it is sent whole as the header block.
    if (!block->SendHeaders(block, "200 OK", file.data(), static_cast<unsigned long>(file.size())))
        return WEB_EXTENSION_ERROR;
    return WEB_EXTENSION_DONE;
}

}  // namespace iisnudge
