#include "program_manager.h"

#include <cstdlib>

#include "win32/clock.h"
#include "win32/os_version.h"
#include "win32/process.h"

namespace setup {

namespace {

constexpr int kTimeoutMs = 1000;

}  // namespace

std::unique_ptr<CShellLinks> MakeProgramLinks() {
    if (win32::uses_program_manager(win32::os_version()))
        return std::make_unique<CProgramManagerLink>();
    return std::make_unique<CShellLinks>();
}

CProgramManagerLink::~CProgramManagerLink() = default;

bool CProgramManagerLink::Connect(bool start) {
    if (m_conversation) return true;
    m_conversation = dde::Conversation::Connect("PROGMAN", "PROGMAN", nullptr);
    if (m_conversation || !start || m_started) return m_conversation != nullptr;
    m_started = true;
    const char* program = std::getenv("ZOV_PROGMAN");
    if (!program || !*program || !win32::start_detached(program, {program})) return false;
    // A program just started needs a moment before its name is served.
    for (int tries = 0; tries < 20 && !m_conversation; ++tries) {
        win32::clock::sleep_ms(100);
        m_conversation = dde::Conversation::Connect("PROGMAN", "PROGMAN", nullptr);
    }
    return m_conversation != nullptr;
}

bool CProgramManagerLink::Execute(const std::string& command) {
    if (!m_conversation) return false;
    // Sent with its terminator, as the shell expects a C string.
    return m_conversation->Execute(std::string(command.c_str(), command.size() + 1), dde::kCfText,
                                   kTimeoutMs);
}

std::string AddItemCommand(const std::string& program, const std::string& arguments,
                           const std::string& name, const std::string& working_folder, int icon,
                           int show) {
    std::string line = program.find_first_of(" \t") != std::string::npos
                           ? "\"" + program + "\""
                           : program;
    if (!arguments.empty()) line += " " + arguments;
    const int minimize = show == 2 || show == 6 ? 1 : 0;
    return "[AddItem(" + line + ",\"" + name + "\"," + line + "," + std::to_string(icon) + ",,," +
           working_folder + ",," + std::to_string(minimize) + ")]";
}

bool CProgramManagerLink::AddItem(const std::string& group, const std::string& program,
                                  const std::string& arguments, const std::string& name,
                                  const std::string& working_folder, int icon, int show, int) {
    if (!Connect(true)) return false;
    Execute("[CreateGroup (\"" + group + "\")]");
    Execute("[ReplaceItem (" + name + ")]");
    return Execute(AddItemCommand(program, arguments, name, working_folder, icon, show));
}

bool CProgramManagerLink::DeleteItem(const std::string& group, const std::string& name) {
    if (!Connect(true)) return false;
    Execute("[CreateGroup (\"" + group + "\")]");
    return Execute("[DeleteItem (" + name + ")]");
}

bool CProgramManagerLink::DeleteGroup(const std::string& group) {
    if (!Connect(true)) return false;
    return Execute("[DeleteGroup(\"" + group + "\")]");
}

bool CProgramManagerLink::ListGroups(std::vector<std::string>& groups) {
    if (!Connect(true)) return false;
    const auto answer = m_conversation->Request("Progman", dde::kCfText, kTimeoutMs);
    if (!answer) return false;
    std::string text = *answer;
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        const std::string name = text.substr(start, end - start);
        if (!name.empty()) groups.push_back(name);
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return true;
}

}  // namespace setup
