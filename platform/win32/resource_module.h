#pragma once
// Resource modules: the strings, message table and raw data blocks a program loads by number,
// read from a module file of our own beside the program.
//
// The file is text, one resource a line ("#" starts a comment line):
//   STRING  <id> "<text>"      a string resource
//   MESSAGE <id> "<text>"      a message-table text; each line of it ends in CR LF
//   DATA    <id> i16|i32 <n>... raw data: the numbers appended little-endian in that width;
//                              further DATA lines of the same id go on appending
//   DIALOG  <id> <cx> <cy> <points> "<font>" "<caption>"
//                              a dialog template (sizes in dialog units), its controls on the
//                              lines up to END:
//   CONTROL <id> <kind> <x> <y> <cx> <cy> "<text>" [group] [disabled] [default]
//                              kind: text, frame, radio, check, button, edit; id 0 for none
// A library carries its module text in its read-only data between kLibraryBegin and
// kLibraryEnd; from_library finds it in the file's bytes (the library is never loaded).
// Quoted texts take the escapes \\ \" \n \r \t; the file's bytes are kept as they stand.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

struct DialogControl {
    enum class Kind { kText, kFrame, kRadio, kCheck, kButton, kEdit };
    unsigned id = 0;
    Kind kind = Kind::kText;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string text;
    bool groupStart = false, disabled = false, isDefault = false;
};

struct DialogTemplate {
    unsigned id = 0;
    int cx = 0, cy = 0;
    int pointSize = 8;
    std::string font, caption;
    std::vector<DialogControl> controls;
};

const char* dialog_kind_name(DialogControl::Kind kind);

inline constexpr std::string_view kLibraryBegin = "\n#ZOV-RESOURCE-MODULE\n";
inline constexpr std::string_view kLibraryEnd = "\n#ZOV-RESOURCE-MODULE-END\n";

class ResourceModule {
  public:
    // nullptr when the file cannot be read or a line is malformed; error names the line.
    static std::unique_ptr<ResourceModule> read(const std::string& path, std::string* error);
    static std::unique_ptr<ResourceModule> parse(std::string_view text, std::string* error);
    // The module text inside a library file's bytes; nullptr when there is none, it is cut
    // short or malformed.
    static std::unique_ptr<ResourceModule> from_library(std::string_view bytes, std::string* error);
    static std::unique_ptr<ResourceModule> read_library(const std::string& path, std::string* error);

    std::optional<std::string> string(unsigned id) const;
    std::optional<std::string> message(unsigned id) const;
    std::optional<std::string> data(unsigned id) const;
    const DialogTemplate* dialog(unsigned id) const;
    const std::map<unsigned, std::string>& strings() const { return strings_; }
    const std::map<unsigned, std::string>& messages() const { return messages_; }

  private:
    std::map<unsigned, std::string> strings_, messages_, data_;
    std::map<unsigned, DialogTemplate> dialogs_;
};

// Loaded modules by name (compared without regard to case), as the system keeps loaded
// libraries. load_module reads the file and also registers its strings for load_string under
// the name; false when the file is unusable (the module is then not loaded).
bool load_module(const std::string& name, const std::string& path, std::string* error = nullptr);
// The loaded module of that name, or nullptr; valid until free_module.
const ResourceModule* find_module(std::string_view name);
void free_module(std::string_view name);

// A message-table text as the system's formatter gives it with no insert arguments: "%%", "%.",
// "%!" and the other punctuation escapes give the character, "%n" CR LF, "%r" CR, "%t" a tab,
// "%b" a blank, "%0" ends the text, and "%1" to "%99" insert nothing.
std::string format_message_text(std::string_view raw);
// The same with insert texts: "%1" to "%99" (with an optional "!printf form!" after the number,
// which is skipped) give insert n, or nothing when there are fewer inserts.
std::string format_message_text(std::string_view raw, const std::vector<std::string>& inserts);

}  // namespace win32
