#include "runtime/messages.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "runtime/fatal.h"
#include "runtime/numbered_files.h"
#include "runtime/runtime_hooks.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

// Every block has room for one record beyond its size, so a record that starts inside the block
// never leaves the allocation.
constexpr std::size_t kRecordRoom = 129;
constexpr std::int32_t kRecordBytes = 128;
constexpr std::int32_t kMenuBlockBytes = 5120, kIndexBlockBytes = 2400, kDataBlockBytes = 10400;
constexpr std::int32_t kIndexEntryBytes = 6;
constexpr std::size_t kLongestStoredText = 255;  // what a length byte can hold
constexpr std::size_t kLongestReadText = 127;

Str* Block(std::intptr_t handle) {
    auto& pool = G().MemoryPool;
    if (handle < 1 || handle > static_cast<std::intptr_t>(pool.size())) return nullptr;
    Str& b = pool[static_cast<std::size_t>(handle - 1)];
    return b.empty() ? nullptr : &b;
}

std::int32_t BlockSize(const Str& b) { return static_cast<std::int32_t>(b.size() - kRecordRoom); }

// Writes a record (length byte, text) at offset; the caller has checked that it fits.
void WriteRecordAt(std::intptr_t handle, std::int32_t offset, const Str& text) {
    Str* b = Block(handle);
    if (!b || offset < 0 || offset + static_cast<std::int32_t>(text.size()) >= BlockSize(*b))
        return;
    (*b)[static_cast<std::size_t>(offset)] = static_cast<char>(text.size());
    b->replace(static_cast<std::size_t>(offset) + 1, text.size(), text);
}

Str ReadRecordAt(std::intptr_t handle, std::int32_t offset, std::size_t longest) {
    Str* b = Block(handle);
    if (!b || offset < 0 || offset >= BlockSize(*b)) return Str();
    std::size_t length = static_cast<unsigned char>((*b)[static_cast<std::size_t>(offset)]);
    if (length > longest) length = longest;
    return b->substr(static_cast<std::size_t>(offset) + 1, length);
}

Str Cut(const Str& text) {
    return text.size() > kLongestStoredText ? text.substr(0, kLongestStoredText) : text;
}

[[noreturn]] void EndWithText(const Str& text) {
    G().RtMessageText = text;
    RtFatalError(0);
    throw EngineFatalEnd{0};  // code 0 never returns
}

void StoreMessage(std::int32_t n, const Str& text) {
    auto& g = G();
    // The smallest 32-bit number has no 32-bit magnitude: it takes the same end as any other
    // number above the table.
    const std::int64_t number = n < 0 ? -static_cast<std::int64_t>(n) : n;
    Str record = Cut(text);
    std::int32_t length = static_cast<std::int32_t>(record.size());
    if (g.MsgBlock == 0) {
        if (g.MsgBlockSize == 0) g.MsgBlockSize = 2048;
        g.MsgBlock = RtAllocBlock(g.MsgBlockSize);
    }
    if (g.MsgUsedBytes + length >= g.MsgBlockSize || number > kMaxMessageNumber) {
        const auto shown = static_cast<std::int32_t>(std::min<std::int64_t>(number, INT32_MAX));
        EndWithText("MESSAGES " + StrFromInt(g.MsgUsedBytes) + StrFromInt(length) +
                    StrFromInt(g.MsgBlockSize) + StrFromInt(shown) + StrFromInt(kMaxMessageNumber));
    }
    WriteRecordAt(g.MsgBlock, g.MsgUsedBytes, record);
    // Entries hold the offset plus 1, so that the record at offset 0 is not taken for none.
    g.MsgOffsets[static_cast<std::size_t>(number)] = g.MsgUsedBytes + 1;
    g.MsgUsedBytes += length + 1;
    ++g.MessageGeneration;
    WalkTablesChanged();
}

// The block written again with the live records alone, in their order (message 1 without an
// entry reads the first record), grown when even they leave no room for one more of length.
void CompactMessages(std::int32_t except, std::int32_t length) {
    auto& g = G();
    std::vector<std::pair<std::int32_t, std::size_t>> live;  // offset plus 1, message number
    for (std::size_t n = 0; n < g.MsgOffsets.size(); ++n)
        if (g.MsgOffsets[n] != 0 && static_cast<std::int32_t>(n) != except)
            live.emplace_back(g.MsgOffsets[n], n);
    std::sort(live.begin(), live.end());
    std::vector<std::pair<std::size_t, Str>> texts;
    std::int32_t needed = length + 1;
    for (const auto& [entry, n] : live) {
        texts.emplace_back(n, ReadRecordAt(g.MsgBlock, entry - 1, kLongestStoredText));
        needed += static_cast<std::int32_t>(texts.back().second.size()) + 1;
    }
    if (needed >= g.MsgBlockSize) {
        RtFreeBlock(g.MsgBlock);
        g.MsgBlockSize = needed / 1024 * 1024 + 2048;
        g.MsgBlock = RtAllocBlock(g.MsgBlockSize);
    }
    g.MsgOffsets.fill(0);
    g.MsgUsedBytes = 0;
    for (const auto& [n, text] : texts) StoreMessage(static_cast<std::int32_t>(n), text);
}

// The message-file name of switch R, or the default when the switch is absent or empty.
Str MessageFileName(const Str& defaultName) {
    Str value = defaultName;
    hooks::SwitchArgument(value, 'R');
    return value.empty() ? defaultName : value;
}

void TakeMessageLine(const Str& line) {
    std::size_t comma = line.find(',');
    if (comma == Str::npos) return;
    std::int32_t n = StrValInt(line.substr(0, comma));
    Str rest = line.substr(comma + 1);
    Str text = rest.size() >= 2 ? rest.substr(1, rest.size() - 2) : Str();
    if (n == 0)
        G().AnswerKeys = text;
    else
        StoreMessage(n, text);
}

void LoadMessageFiles() {
    auto& g = G();
    // A reload rewrites the block from its start, so no entry may point at an old record.
    g.MsgOffsets.fill(0);
    g.MsgUsedBytes = 0;
    ++g.MessageGeneration;
    WalkTablesChanged();
    for (const char* extension : {"MSG", "MSH"}) {
        Str name = MessageFileName(g.SetBaseName + extension);
        hooks::ExpandMessageText(name, 0, kDirProgram);
        if (extension[2] == 'G') {
            std::int32_t record[8] = {};
            FileDateTime(name, record);
            std::int32_t size = record[0] == 0 ? 0 : record[6];
            std::int32_t blockSize = size / 1024 * 1024 + 2048;
            Str* b = Block(g.MsgBlock);
            if (!b || BlockSize(*b) < blockSize) g.MsgBlock = 0;  // a larger file needs a new block
            g.MsgBlockSize = blockSize;
            g.HelpFileName = StrLeft(name, StrLen(name) - 3) + "HLP";
            // Without its messages the engine would answer in message numbers; the file is named
            // in words of its own, as there are no others yet.
            if (size == 0) EndWithText("Message file " + name + UnreadableFileFault(name));
        }
        std::int32_t status = 0;
        do {
            FileReadNextLine(name, status, g.WorkString);
            try {
                TakeMessageLine(g.WorkString);
            } catch (const EngineFatalEnd&) {
                Str none;
                Str line;
                FileReadNextLine(none, status, line);  // the file does not outlive the request
                throw;
            }
        } while (status == 0);
    }
}

// Menu items of the loading state; raises the fatal end when the menus overflow.
void StoreMenuItem(std::int32_t menu, std::int32_t item) {
    auto& g = G();
    const Str& text = g.WorkString;
    std::int32_t length = static_cast<std::int32_t>(text.size());
    if (g.MenuUsedBytes + length >= kMenuBlockBytes || menu >= 12 || item >= 18 || item < 0) {
        Str line = "MENU " + MsgText(145);
        std::printf("%s\n", line.c_str());
        EndWithText(line);
    }
    if (g.MenuBlock == 0) g.MenuBlock = RtAllocBlock(kMenuBlockBytes);
    Str* b = Block(g.MenuBlock);
    WalkTablesChanged();
    b->replace(static_cast<std::size_t>(g.MenuUsedBytes), text.size(), text);
    auto& offsets = g.MenuOffsets[static_cast<std::size_t>(menu)];
    if (item == 0) offsets[0] = g.MenuUsedBytes;
    g.MenuUsedBytes += length;
    offsets[static_cast<std::size_t>(item) + 1] = g.MenuUsedBytes;
}

Str MenuItemWhole(std::int32_t menu, std::int32_t item) {
    auto& g = G();
    if (menu < 0 || menu >= kMenuCount || item < 0 || item + 1 >= kMenuItemCount) return Str();
    const auto& offsets = g.MenuOffsets[static_cast<std::size_t>(menu)];
    std::int32_t start = offsets[static_cast<std::size_t>(item)];
    std::int32_t end = offsets[static_cast<std::size_t>(item) + 1];
    Str* b = Block(g.MenuBlock);
    if (!b || end == 0 || end <= start) return Str();
    return b->substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

Str* EnsureBlock(std::intptr_t& handle, std::int32_t size) {
    if (handle == 0) handle = RtAllocBlock(size);
    return Block(handle);
}

// "msg#" and the number as StrFromInt writes it, built in one string.
Str MissingMessage(std::int32_t n) {
    Str text = "msg#";
    text += StrFromInt(n);
    return text;
}

}  // namespace

Str MsgText(std::int32_t n) {
    auto& g = G();
    if (n == 0) {
        LoadMessageFiles();
        return Str();
    }
    if (n < 0) {
        StoreMessage(n, g.WorkString);
        return Str();
    }
    if (n > kMaxMessageNumber || g.MsgBlock == 0) return MissingMessage(n);
    std::int32_t entry = g.MsgOffsets[static_cast<std::size_t>(n)];
    if (n != 1 && entry == 0) return MissingMessage(n);
    // Message 1 without an entry reads the first record, which lies at offset 0.
    return ReadRecordAt(g.MsgBlock, entry == 0 ? 0 : entry - 1, kLongestReadText);
}

Str MessageOverrideFileName() {
    Str name = MessageFileName(G().SetBaseName + "MSH");
    hooks::ExpandMessageText(name, 0, kDirProgram);
    return name;
}

void ReplaceMessage(std::int32_t n, const Str& text) {
    auto& g = G();
    if (n < 1 || n > kMaxMessageNumber) return;
    const auto length = static_cast<std::int32_t>(Cut(text).size());
    if (g.MsgBlock != 0 && g.MsgUsedBytes + length >= g.MsgBlockSize) CompactMessages(n, length);
    StoreMessage(n, text);
}

namespace {

// Room for the text of a missing message ("msg#" and the number with its leading blank).
struct MissingSpare {
    char text[24];
};

// Where the message file holds message n, its text in place; a missing one is spelt into spare.
std::string_view MessageInPlace(std::int32_t n, MissingSpare& spare) {
    auto& g = G();
    if (n <= 0) return {};
    const std::int32_t entry =
        n > kMaxMessageNumber || g.MsgBlock == 0 ? -1 : g.MsgOffsets[static_cast<std::size_t>(n)];
    if (entry < 0 || (n != 1 && entry == 0)) {
        std::memcpy(spare.text, "msg# ", 5);
        const auto end = std::to_chars(spare.text + 5, spare.text + sizeof spare.text, n).ptr;
        return std::string_view(spare.text, static_cast<std::size_t>(end - spare.text));
    }
    const Str* b = Block(g.MsgBlock);
    const std::int32_t offset = entry == 0 ? 0 : entry - 1;
    if (!b || offset >= BlockSize(*b)) return {};
    std::size_t length = static_cast<unsigned char>((*b)[static_cast<std::size_t>(offset)]);
    if (length > kLongestReadText) length = kLongestReadText;
    return std::string_view(*b).substr(static_cast<std::size_t>(offset) + 1, length);
}

}  // namespace

bool MsgTextEquals(std::int32_t n, std::string_view text) {
    MissingSpare spare;
    return MessageInPlace(n, spare) == text;
}

bool MsgTextBegins(std::int32_t n, std::string_view text) {
    MissingSpare spare;
    const std::string_view m = MessageInPlace(n, spare);
    return !m.empty() && text.substr(0, m.size()) == m;
}

bool MsgTextView(std::int32_t n, std::string_view& text) {
    const auto& g = G();
    text = {};
    if (n <= 0 || n > kMaxMessageNumber || g.MsgBlock == 0) return false;
    const std::int32_t entry = g.MsgOffsets[static_cast<std::size_t>(n)];
    if (n != 1 && entry == 0) return false;
    // MessageInPlace's reading of a message that is there, with the globals read once: the
    // settlement reads a message for every record.
    const auto& pool = g.MemoryPool;
    const std::intptr_t handle = g.MsgBlock;
    if (handle < 1 || handle > static_cast<std::intptr_t>(pool.size())) return true;
    const Str& b = pool[static_cast<std::size_t>(handle - 1)];
    const std::int32_t offset = entry == 0 ? 0 : entry - 1;
    if (b.empty() || offset >= BlockSize(b)) return true;
    const std::size_t length = std::min<std::size_t>(
        static_cast<unsigned char>(b[static_cast<std::size_t>(offset)]), kLongestReadText);
    text = std::string_view(b).substr(static_cast<std::size_t>(offset) + 1, length);
    return true;
}

void MsgTextInto(std::int32_t n, Str& out) {
    // Read on every card check: a message that is there is copied from its record in one step;
    // every other case is MsgText's.
    const auto& g = G();
    if (n > 0 && n <= kMaxMessageNumber && g.MsgBlock != 0) {
        const std::int32_t entry = g.MsgOffsets[static_cast<std::size_t>(n)];
        const Str* b = Block(g.MsgBlock);
        const std::int32_t offset = entry == 0 ? 0 : entry - 1;
        if ((entry != 0 || n == 1) && b && offset < BlockSize(*b)) {
            const char* record = b->data() + offset;
            const std::size_t length =
                std::min<std::size_t>(static_cast<unsigned char>(record[0]), kLongestReadText);
            out.clear();
            out.append(record + 1, length);
            return;
        }
    }
    out = MsgText(n);
}

Str MenuItemText(std::int32_t& mode, std::int32_t menu, std::int32_t item) {
    auto& g = G();
    if (g.MenuBlock == 0) {
        WalkTablesChanged();
        for (auto& row : g.MenuOffsets) row.fill(0);
        for (auto& row : g.MenuMessageNumbers) row.fill(0);
    }
    bool inTable = menu >= 0 && menu < kMenuCount && item >= 0 && item < kMenuItemCount;
    if (mode < 0) {
        if (inTable)
            g.MenuMessageNumbers[static_cast<std::size_t>(menu)][static_cast<std::size_t>(item)] =
                mode == -9999 ? 0 : -mode;
        WalkTablesChanged();
        if (mode == -9999) mode = 0;
        return Str();
    }
    if (mode != 0 && mode != 9999) {
        std::int32_t n = inTable ? g.MenuMessageNumbers[static_cast<std::size_t>(menu)]
                                                       [static_cast<std::size_t>(item)]
                                 : 0;
        return n != 0 ? MsgText(n) : Str();
    }
    if (menu < -1) {
        WalkTablesChanged();
        g.MenuLoadEnded = 0;
        g.MenuUsedBytes = 0;
        return Str();
    }
    if (menu == -1) {
        g.MenuLoadEnded = -1;
        return Str();
    }
    if (g.MenuLoadEnded == 0) {
        StoreMenuItem(menu, item);
        return Str();
    }
    Str whole = MenuItemWhole(menu, item);
    std::size_t bar = whole.find('|');
    if (mode == 0) return bar == Str::npos ? whole.substr(0, 1) : whole.substr(0, bar);
    if (bar == Str::npos) return Str();
    Str description = whole.substr(bar + 1);
    std::size_t next = description.find('|');
    if (next != Str::npos) description.resize(next);
    return StrRTrim(description);
}

char MenuItemInitial(std::int32_t menu, std::int32_t item) {
    const auto& g = G();
    // Read in place only where mode 0 would only read the item; anything else goes through it.
    if (g.MenuBlock != 0 && menu >= 0 && menu < kMenuCount && item >= 0 &&
        item + 1 < kMenuItemCount && g.MenuLoadEnded != 0) {
        const auto& offsets = g.MenuOffsets[static_cast<std::size_t>(menu)];
        const std::int32_t start = offsets[static_cast<std::size_t>(item)];
        const std::int32_t end = offsets[static_cast<std::size_t>(item) + 1];
        const Str* b = Block(g.MenuBlock);
        if (!b || end == 0 || end <= start) return ' ';
        if (start >= 0 && static_cast<std::size_t>(start) < b->size()) {
            const char first = (*b)[static_cast<std::size_t>(start)];
            return first == '|' ? ' ' : first;
        }
    }
    std::int32_t mode = 0;
    const Str label = MenuItemText(mode, menu, item);
    return label.empty() ? ' ' : label[0];
}

Str TextStoreByKey(Str& text) {
    auto& g = G();
    if (text == "~") {
        WalkTablesChanged();
        Str* index = EnsureBlock(g.KeyedIndexBlock, kIndexBlockBytes);
        Str pending = g.KeyedIndexText.substr(0, kIndexBlockBytes);
        for (std::int32_t offset = 0; offset < static_cast<std::int32_t>(pending.size());
             offset += kRecordBytes) {
            Str piece = pending.substr(static_cast<std::size_t>(offset), kRecordBytes);
            piece.resize(kRecordBytes, ' ');
            index->replace(static_cast<std::size_t>(offset), piece.size(), piece);
        }
        g.KeyedIndexText.clear();
        return Str();
    }
    if (text.size() == 3) {
        Str* index = Block(g.KeyedIndexBlock);
        if (!index) return Str();
        Str entryKey = text + "|";
        // Entries sit six bytes apart; only whole entries are compared, so an offset byte never
        // passes for a key and no entry is lost across a record boundary.
        for (std::int32_t at = 0; at + kIndexEntryBytes <= kIndexBlockBytes;
             at += kIndexEntryBytes) {
            if (index->compare(static_cast<std::size_t>(at), 4, entryKey) != 0) continue;
            std::int32_t high =
                static_cast<unsigned char>((*index)[static_cast<std::size_t>(at) + 4]);
            std::int32_t low =
                static_cast<unsigned char>((*index)[static_cast<std::size_t>(at) + 5]);
            return ReadRecordAt(g.KeyedDataBlock, high * 256 + low, kLongestStoredText);
        }
        return Str();
    }
    Str key = text.substr(0, 3);
    key.resize(3, ' ');  // an entry is always six bytes
    text = text.size() > 3 ? text.substr(3) : Str();
    Str record = Cut(text);
    std::int32_t length = static_cast<std::int32_t>(record.size());
    std::int32_t used = g.KeyedUsedBytes;
    g.KeyedIndexText +=
        key + "|" + static_cast<char>((used >> 8) & 0xFF) + static_cast<char>(used & 0xFF);
    if (length + used >= kDataBlockBytes)
        EndWithText("TEXTS " + StrFromInt(used) + StrFromInt(length) + StrFromInt(kDataBlockBytes));
    EnsureBlock(g.KeyedDataBlock, kDataBlockBytes);
    WalkTablesChanged();
    WriteRecordAt(g.KeyedDataBlock, used, record);
    g.KeyedUsedBytes += length + 1;
    return Str();
}

void PoolBlockMove(std::int32_t mode, std::intptr_t& block, Str& data, std::int32_t offset) {
    if (block == 0) block = RtAllocBlock(mode < 0 ? 4096 : mode);
    if (mode < 0) return;  // screen pages: there is no screen to save
    Str* b = Block(block);
    bool inside = b && offset >= 0 && offset < BlockSize(*b);
    if (mode == 0) {
        if (inside)
            data = b->substr(static_cast<std::size_t>(offset), kRecordRoom);
        else
            data.assign(kRecordRoom, '\0');
        return;
    }
    if (inside) {
        WalkTablesChanged();
        Str piece = data.substr(0, kRecordBytes);
        piece.resize(kRecordBytes, ' ');
        b->replace(static_cast<std::size_t>(offset), piece.size(), piece);
    }
    data.clear();
}

std::intptr_t RtAllocBlock(std::int32_t size) {
    auto& pool = G().MemoryPool;
    if (size < 0) size = 0;
    for (std::size_t i = 0; i < pool.size(); ++i) {
        if (!pool[i].empty()) continue;
        pool[i].assign(static_cast<std::size_t>(size) + kRecordRoom, '\0');
        WalkTablesChanged();
        return static_cast<std::intptr_t>(i + 1);
    }
    EndWithText("MEMORY POOL" + StrFromInt(size));
}

void RtFreeBlock(std::intptr_t block) {
    if (Str* b = Block(block)) Str().swap(*b);
    WalkTablesChanged();
}

std::int32_t RtFreeSpace(std::int32_t) { return 9999; }

namespace {

// A file open reads its device names and failure messages from the message file.
[[maybe_unused]] const bool g_openTextsInPlace = (FileOpenCalls().messageText = MsgText, true);

}  // namespace

}  // namespace zov
