#pragma once
// Builds network plug-in files (.PLG) for tests: the resources with their 44-byte headers, and
// the contents the engine reads from them (agency entries, card ranges, issuers, string lists,
// scripts with their text operands and labels, build and parse templates).
//
//   orlen::builder::Script s;
//   s.MakePacket(1).Tag(1).SendPacket().ReceivePacket(600, 2).Goto(1).Tag(2).ParsePacket(1);
//   orlen::builder::PluginFile f;
//   f.Add("ScrP", 1, "Auth", s.bytes());
//   f.Write(folder + "/NORTH.PLG");
//
// Every writer produces little-endian bytes exactly as the engine reads them; nothing checks
// that a script or template makes sense, so tests can build broken ones too.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orlen::builder {

// Little-endian bytes.
class Bytes {
  public:
    Bytes& U8(int v);
    Bytes& I16(int v);
    Bytes& I32(std::int64_t v);
    Bytes& Raw(std::string_view bytes);
    // A length byte and the text, in a slot of `slot` bytes (0: no padding).
    Bytes& PStr(std::string_view text, std::size_t slot = 0);
    // Zeros up to `size` bytes in all.
    Bytes& PadTo(std::size_t size);
    // Overwrites a 16-bit word at `offset` (the bytes up to it must exist).
    Bytes& PutI16(std::size_t offset, int v);
    Bytes& PutU8(std::size_t offset, int v);
    const std::string& str() const { return out_; }
    std::size_t size() const { return out_.size(); }

  private:
    std::string out_;
};

class PluginFile {
  public:
    // A resource: its header (the name cut to 31 characters) and its data.
    PluginFile& Add(std::string_view type, int id, std::string_view name, std::string_view data,
                    std::uint32_t reserved = 0);
    // A header whose size word says `size` whatever follows (a damaged or cut file), then the
    // given bytes.
    PluginFile& AddHeader(std::string_view type, int id, int size, std::string_view name = {});
    PluginFile& AddBytes(std::string_view raw);
    const std::string& bytes() const { return out_.str(); }
    // Writes the file (replacing it); false when it cannot be written.
    bool Write(const std::string& path) const;

  private:
    Bytes out_;
};

// The agency entry of an 'AgcY' resource: 64 bytes, then the end-of-text character and the
// block-check flag.
struct AgencyEntry {
    int kind = 1;
    int range_list = 0;
    int card_type = 0;
    int auth_script = 0;
    int multi_script = 0;
    int settle_script = 0;
    int license_issuer = 0;
    int micr_issuer = 0;
    int options = 0;  // bit 8: load with the primary agency
    int first_batch = 1;
    int buffer_size = 512;
    int error_limit = 2;
    int last_batch = 999;
    int max_items = 500;
    int port_alert_options = 0;  // bit 0x10: no alert when the port fails to open
    int debit_issuer = 0;
    int dedicated_line = 0;  // line type: 1 TCP/IP
    int receive_script = 0;  // TCP/IP: run on each host message
    int framing = 0;         // TCP/IP: 0 length-prefixed frames, else ended by 0xFF 0xFF
    int stx = 0x02;
    int etx = 0x03;
    bool block_check = false;
    std::string bytes() const;
};

// A 'Rang' list.
struct CardRange {
    int agency = 0;
    int issuer = 0;
    std::string low;
    std::string high;
};
std::string RangeList(const std::vector<CardRange>& ranges);

// An 'Issu' record (24 bytes).
struct IssuerRecord {
    int card_type = 8;
    int check_rule = 0;
    int min_length = 0;
    int max_length = 0;
    int text_item = 0;
    int item_0602 = 0;
    int expiry_flags = 0;
    int id = 0;
    int default_category = 1;
    int customer_code = 0;
    int post = 1;
    int void_option = 1;
    int return_option = 1;
    int deposit = 1;
    int option_bits = 0;
    std::string bytes() const;
};

// A 'STR#' list.
std::string StringList(const std::vector<std::string>& strings);

// A 'PckT' code table.
std::string CodeTable(const std::vector<std::pair<int, std::string>>& entries);

// Script opcodes.
enum Op : int {
    kExit = 1,
    kFlush = 2,
    kGoto = 3,
    kPause = 4,
    kSay = 5,
    kMakePacket = 6,
    kExec = 7,
    kSee = 8,
    kCharIf = 9,
    kMessage = 10,
    kDummyAuth = 11,
    kTag = 14,
    kForEach = 15,
    kNumIf = 16,
    kEndFor = 17,
    kCalc = 18,
    kReceivePacket = 19,
    kMultSee = 20,
    kParsePacket = 21,
    kSendPacket = 22,
    kSayItem = 23,
    kSetNumeric = 24,
    kAbortScript = 25,
    kSetString = 26,
    kStringIf = 27,
    kSerialReset = 37,
};

// Comparison masks.
inline constexpr int kLess = 1, kEqual = 2, kGreater = 4;

// A 'ScrP' script: 16-bit words, text operands padded to an even length.
class Script {
  public:
    // Any instruction: the opcode and its operand words.
    Script& Words(std::initializer_list<int> words);
    // An instruction with a text operand after its words (text at byte 2 × words.size()).
    Script& WithText(std::initializer_list<int> words, std::string_view text);

    Script& Stop() { return Words({0}); }
    Script& Exit() { return Words({kExit}); }
    Script& Flush(int ticks) { return Words({kFlush, ticks}); }
    Script& Goto(int label) { return Words({kGoto, label}); }
    Script& Pause(int ticks) { return Words({kPause, ticks}); }
    Script& Say(std::string_view text) { return WithText({kSay}, text); }
    // The same template for all four template classes.
    Script& MakePacket(int pack) {
        return Words({kMakePacket, pack, pack, pack, pack, 0, 0, 0, 0});
    }
    Script& Exec(int script) { return Words({kExec, script}); }
    Script& See(int ticks, int label, std::string_view text) {
        return WithText({kSee, ticks, label}, text);
    }
    Script& CharIf(int label, int item, int mask, std::string_view text) {
        return WithText({kCharIf, label, item, mask}, text);
    }
    Script& Message(std::string_view text) { return WithText({kMessage}, text); }
    Script& DummyAuth() { return Words({kDummyAuth}); }
    Script& Tag(int label) { return Words({kTag, 0xFEFE, 0xFEFE, label}); }
    Script& NumIf(int label, int item, int mask, std::int32_t value);
    Script& EndFor() { return Words({kEndFor}); }
    Script& ReceivePacket(int ticks, int label) { return Words({kReceivePacket, ticks, label}); }
    Script& ParsePacket(int ppck) { return Words({kParsePacket, ppck}); }
    Script& SendPacket() { return Words({kSendPacket}); }
    Script& SetNumeric(int item, std::int32_t value);
    Script& SetString(int item, std::string_view text) {
        return WithText({kSetString, item}, text);
    }
    Script& StringIf(int label, int item, int mask, std::string_view text) {
        return WithText({kStringIf, label, item, mask}, text);
    }
    Script& SerialReset(int word) { return Words({kSerialReset, word}); }

    const std::string& bytes() const { return out_.str(); }

  private:
    Bytes out_;
};

// Directive codes of build and parse templates.
inline constexpr int kDirLength = 249, kDirNumber = 250, kDirEndIf = 251, kDirIf = 252,
                     kDirEnd = 253, kDirTable = 254, kDirText = 255;

// A 'PacK' build template.
class PackTemplate {
  public:
    // Literal bytes (1 to 247 each).
    PackTemplate& Literal(std::string_view bytes);
    PackTemplate& Directive(int code, int item, int width = 0, int flags = 0, int extra = 0);
    PackTemplate& Text(int item, int width = 0, int flags = 0) {
        return Directive(kDirText, item, width, flags);
    }
    PackTemplate& End() { return Directive(kDirEnd, 0); }
    const std::string& bytes() const { return out_.str(); }

  private:
    Bytes out_;
};

// A 'PpcK' parse template.
class ParseTemplate {
  public:
    PackTemplate& raw() { return directives_; }
    // A field up to `delimiter` (or the agency's end-of-text character) or of `width` bytes.
    ParseTemplate& Field(int item, int delimiter, int width = 0, int flags = 0) {
        directives_.Directive(kDirText, item, width, flags, delimiter);
        return *this;
    }
    ParseTemplate& End() {
        directives_.End();
        return *this;
    }
    const std::string& bytes() const { return directives_.bytes(); }

  private:
    PackTemplate directives_;
};

}  // namespace orlen::builder
