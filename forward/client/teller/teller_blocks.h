#pragma once
// The client library's version-25 parameter blocks as the teller fills and reads them: a block
// of one kind, its text fields by name, and the table of exports the teller calls (the library
// linked by name, or a fake in tests).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace teller {

enum class BlockKind : int {
    PassiveAuthorization, OfflinePurchase, PassiveReversal, Return, ActivePurchase,
    ManualAuthorization, Lookup, Predial, Session
};

class Block {
  public:
    explicit Block(BlockKind kind);
    // A copy of a block of that kind in a caller's memory.
    Block(BlockKind kind, const void* bytes);
    void WriteTo(void* bytes) const;
    BlockKind kind() const { return kind_; }
    // Cut to the field's size less one; a field the layout lacks is ignored.
    void Set(std::string_view field, std::string_view text);
    std::string Get(std::string_view field) const;
    bool Has(std::string_view field) const;
    std::int32_t SessionId() const;
    void SetSessionId(std::int32_t id);
    std::int32_t Version() const;
    void* data() { return bytes_.data(); }
    const void* data() const { return bytes_.data(); }
    // The names of the reset and call exports of the kind.
    const char* ResetExport() const;
    const char* CallExport() const;

  private:
    BlockKind kind_;
    std::vector<unsigned char> bytes_;
};

// The exports the teller calls, by name; the real table calls the linked library.
struct Exports {
    // export name -> call on the block (reset exports too); YVEndSession for session closing.
    std::function<std::int32_t(const std::string& name, void* block)> call;
    std::function<std::string(std::int32_t status)> statusText;
};
Exports LibraryExports();
// The kind of block an export takes (none for an unknown name).
std::optional<BlockKind> KindOfExport(std::string_view name);

// Reset, version 25, then the caller fills; Call runs the kind's export.
Block NewBlock(BlockKind kind, const Exports& exports);
std::int32_t Call(Block& block, const Exports& exports, const char* name = nullptr);

}  // namespace teller
