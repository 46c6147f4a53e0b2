#include "profile_values.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "path.h"
#include "win32/profile_file.h"

namespace setup {

namespace {

std::string TrimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    return s;
}

std::string TrimLeft(std::string s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

CXProfileSetting::CXProfileSetting(std::string section, std::string key, std::string file,
                                   std::string value, bool write_back)
    : m_section(std::move(section)),
      m_key(std::move(key)),
      m_file(std::move(file)),
      m_value(std::move(value)),
      m_read(m_value),
      m_writeBack(write_back) {}

CXProfileSetting::~CXProfileSetting() {
    if (m_writeBack && m_value != m_read) Write();
}

bool CXProfileSetting::Read() {
    m_value = win32::get_private_profile_string(m_section, m_key, m_value, 256, m_file);
    m_read = m_value;
    return !m_value.empty();
}

bool CXProfileSetting::Write() const {
    return win32::write_private_profile_string(m_section, m_key, m_value, m_file);
}

bool CXProfileSection::FindFirstKey(CXProfileSetting& setting) {
    // The buffer doubles until the list fits, as a long section needs.
    std::string list;
    for (std::size_t size = 256;; size *= 2) {
        list = win32::get_private_profile_keys(m_section, "", size, m_file);
        if (list.size() < size - 2) break;
    }
    m_keys = win32::split_zero_separated(list);
    m_next = 0;
    if (m_keys.empty()) return false;
    setting.m_section = m_section;
    setting.m_file = m_file;
    return FindNextKey(setting);
}

bool CXProfileSection::FindNextKey(CXProfileSetting& setting) {
    if (m_next >= m_keys.size()) {
        m_keys.clear();
        return false;
    }
    setting.m_key = m_keys[m_next++];
    return true;
}

CLineFileEditor::~CLineFileEditor() {
    if (m_in) std::fclose(m_in);
    if (m_out) std::fclose(m_out);
    if (!m_workPath.empty()) ::unlink(m_workPath.c_str());
}

bool CLineFileEditor::Open(const std::string& path, bool create) {
    m_path = path;
    CXPath work(path);
    if (!work.MakeUniqueName(true, 1000)) return false;
    m_workPath = work.Text();
    m_out = std::fopen(m_workPath.c_str(), "w");
    m_in = std::fopen(path.c_str(), "r");
    if (!m_in && create && errno == ENOENT) m_in = std::fopen("/dev/null", "r");
    m_ok = m_in && m_out;
    return m_ok;
}

void CLineFileEditor::WriteText(const std::string& text) {
    if (std::fputs(text.c_str(), m_out) < 0) m_ok = false;
    m_modified = true;
}

void CLineFileEditor::Run() {
    OnBegin();
    std::string line;
    char chunk[512];
    while (m_ok && m_in) {
        line.clear();
        bool any = false;
        while (std::fgets(chunk, sizeof chunk, m_in)) {
            any = true;
            line += chunk;
            if (!line.empty() && line.back() == '\n') break;
        }
        if (!any) break;
        std::string text = line;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (m_copyRest || ProcessLine(text)) {
            if (std::fputs(line.c_str(), m_out) < 0) m_ok = false;
            if (line.back() != '\n') std::fputc('\n', m_out);
        }
        if (m_stop) break;
    }
    OnEnd();
    if (m_in) std::fclose(m_in);
    m_in = nullptr;
    const bool flushed = m_out && std::fflush(m_out) == 0 && ::fsync(fileno(m_out)) == 0;
    if (m_out) std::fclose(m_out);
    m_out = nullptr;
    if (m_ok && flushed && m_modified && !m_stop) {
        struct stat st {};
        ::chmod(m_workPath.c_str(), ::stat(m_path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0644);
        if (::rename(m_workPath.c_str(), m_path.c_str()) == 0) m_workPath.clear();
    }
    if (!m_workPath.empty()) ::unlink(m_workPath.c_str());
    m_workPath.clear();
}

bool CXProfileLineWriter::Set(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& value) {
    m_section = section;
    m_key = key;
    m_value = value;
    m_line = key + "=" + value + "\n";
    m_current.clear();
    m_written = false;
    if (!Open(path, true)) return false;
    Run();
    return m_written;
}

bool CXProfileLineWriter::ProcessLine(const std::string& line) {
    const std::string trimmed = TrimLeft(TrimRight(line));
    if (!trimmed.empty() && trimmed.front() == '[') {
        if (!m_written && SameText(m_current, m_section)) {
            WriteText(m_line);
            m_written = true;
        }
        m_current = trimmed.size() >= 2 ? trimmed.substr(1, trimmed.size() - 2) : std::string();
        return true;
    }
    if (!m_written && SameText(m_current, m_section)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos && SameText(TrimRight(line.substr(0, equals)), m_key) &&
            SameText(TrimLeft(line.substr(equals + 1)), m_value)) {
            m_written = true;  // already there
            CopyRest();
        }
    }
    return true;
}

void CXProfileLineWriter::OnEnd() {
    if (m_written) return;
    if (!SameText(m_current, m_section)) WriteText("[" + m_section + "]\n");
    WriteText(m_line);
    m_written = true;
}

}  // namespace setup
