#include "batch/export_layout.h"

#include <cstring>
#include <string>
#include <utility>

#include "base/platform.h"
#include "base/pstring.h"
#include "host.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "transaction/transaction.h"

namespace orlen {

namespace {

constexpr std::int16_t kFullListId = 1, kOutputListId = 2;
constexpr std::size_t kExportSeparator = 52, kExportQuote = 53;
constexpr std::size_t kEntryItem = 0, kEntryOptions = 2;

// The folder and file name of a chosen path.
void SplitPath(const std::string& path, std::string* folder, Byte* name) {
    const std::size_t slash = path.find_last_of("/\\");
    *folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    CStrToPStr(path.substr(slash == std::string::npos ? 0 : slash + 1).c_str(), name);
}

bool Write(int file, const std::string& text) {
    std::int32_t count = std::int32_t(text.size());
    return FmWrite(file, &count, text.data()) == 0;
}

// The two characters of the run's last export.
struct LastCharacters {
    bool set = false;
    Byte separator = 0, quote = 0;
};
LastCharacters& LastExport() {
    static LastCharacters last;
    return last;
}

}  // namespace

void InitExportLayout(ExportLayout& layout) {
    layout = ExportLayout{};
    int fullSize = 0;
    if (const Byte* list = GetPluginResource("Eitl", kFullListId, &fullSize); list != nullptr && fullSize > 0)
        layout.fullList.assign(list, list + fullSize);
    std::int32_t size = 0;
    if (const Byte* list = SetupFile().GetResource("Eitl", kOutputListId, &size);
        list != nullptr && size > 0)
        layout.items.assign(list, list + size);
    const LastCharacters& last = LastExport();
    layout.separator = last.set ? last.separator : GlobalOptions()[kExportSeparator];
    layout.quote = last.set ? last.quote : GlobalOptions()[kExportQuote];
}

bool OpenExportFile(ExportLayout& layout, const Byte* proposedName) {
    SaveFileReply reply;
    GetHost().AskSaveFileName(proposedName, reply);
    if (reply.chosen == 0 || reply.name[0] == 0) return false;
    std::string folder = reply.folder;
    Byte name[256];
    if (folder.empty()) {
        SplitPath(std::string(reinterpret_cast<const char*>(reply.name + 1), reply.name[0]),
                  &folder, name);
    } else {
        PStrCopy(reply.name, name);
    }
    FmDelete(name, folder.c_str());
    if (FmCreate(name, folder.c_str()) != 0) return false;
    if (FmOpen(name, folder.c_str(), &layout.file) != 0) {
        layout.file = -1;
        return false;
    }
    layout.count = 0;
    return true;
}

int WriteExportRecord(CTransaction* transaction, ExportLayout& layout) {
    if (KeepRunning() == 0) return 1;
    ++layout.count;
    Byte text[256], number[16];
    LoadIndexedString(text, 968, 1);
    NumToPStr(number, layout.count);
    PStrAppend(text, number);
    SetProgressText(text);
    PumpMessages();
    transaction->ResolveIssuer();
    transaction->MakeCurrent();
    CWorkStation* station = transaction->workStation;
    std::string line;
    const Byte* list = layout.items.data();
    const std::size_t listSize = layout.items.size();
    const int entries = listSize >= 2 ? Word(list, 0) : 0;
    for (int n = 0; n < entries; ++n) {
        const Byte* entry = ItemListNth(list, n, listSize);
        if (entry == nullptr || entry == ItemListEnd(list, listSize)) break;
        if (n > 0) line += char(layout.separator);
        if (station == nullptr) continue;
        Byte value[256] = {};
        station->FormatItem(value, std::uint16_t(Word(entry, kEntryItem)),
                            Word(entry, kEntryOptions));
        const std::string item(reinterpret_cast<const char*>(value + 1), value[0]);
        if (item.empty()) continue;
        if (item.find(' ') != std::string::npos) {
            line += char(layout.quote) + item + char(layout.quote);
        } else {
            line += item;
        }
    }
    line += "\r\n";
    return layout.file >= 0 && Write(layout.file, line) ? 0 : 1;
}

void FreeExportLayout(ExportLayout& layout) {
    if (layout.file >= 0) FmClose(layout.file);
    layout = ExportLayout{};
}

bool ExportBatchToText(CWorkStation* station) {
    CBatch* batch = station != nullptr ? station->CurrentBatch() : nullptr;
    if (batch == nullptr || !batch->Load()) return false;
    ExportLayout layout;
    InitExportLayout(layout);
    ExportSettings settings;
    settings.fullList = layout.fullList;
    settings.items = layout.items;
    settings.separator = layout.separator;
    settings.quote = layout.quote;
    if (!GetHost().DoExportBatchDialog(settings)) return false;
    LastExport() = {true, settings.separator, settings.quote};
    layout.items = std::move(settings.items);
    layout.separator =
        settings.separator == 'T' || settings.separator == 't' ? Byte('\t') : settings.separator;
    layout.quote = settings.quote;
    if (!OpenExportFile(layout, batch->Name())) {
        FreeExportLayout(layout);
        return false;
    }
    Byte caption[32];
    LoadIndexedString(caption, 967, 1);
    ShowProgressWindow(nullptr, caption, 1);
    bool whole = true;
    for (CTransaction* t = batch->FirstTransaction(); t != nullptr; t = batch->NextTransaction(t)) {
        if (WriteExportRecord(t, layout) != 0) {
            whole = false;
            break;
        }
    }
    CloseProgressWindow();
    FreeExportLayout(layout);
    return whole;
}

}  // namespace orlen
