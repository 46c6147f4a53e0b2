#pragma once
// Values of profile (".ini") files and the installer's line-rewriting file editor, through which a
// key may be written more than once in a section (the restart's "[rename]" list).
#include <cstdio>
#include <string>
#include <vector>

namespace setup {

class CXProfileSetting {
  public:
    CXProfileSetting(std::string section, std::string key, std::string file, std::string value = {},
                     bool write_back = false);
    ~CXProfileSetting();
    CXProfileSetting(const CXProfileSetting&) = delete;
    CXProfileSetting& operator=(const CXProfileSetting&) = delete;

    // The value over the current one (at most 255 characters); true when not empty.
    bool Read();
    bool Write() const;
    const std::string& Value() const { return m_value; }
    void SetValue(std::string value) { m_value = std::move(value); }
    const std::string& Key() const { return m_key; }

  private:
    friend class CXProfileSection;
    std::string m_section, m_key, m_file, m_value, m_read;
    bool m_writeBack;
};

class CXProfileSection {
  public:
    CXProfileSection(std::string file, std::string section)
        : m_file(std::move(file)), m_section(std::move(section)) {}
    // The section's first key into the setting (section and file too); false for an empty one.
    bool FindFirstKey(CXProfileSetting& setting);
    bool FindNextKey(CXProfileSetting& setting);

  private:
    std::string m_file, m_section;
    std::vector<std::string> m_keys;
    std::size_t m_next = 0;
};

// Copies a text file line by line into a work file beside it, each line offered to ProcessLine;
// when anything was written the work file replaces the original.
class CLineFileEditor {
  public:
    virtual ~CLineFileEditor();
    // False when the file cannot be read (a missing file reads as empty when create is set).
    bool Open(const std::string& path, bool create = false);
    void Run();

  protected:
    // Whether the current line is copied; may write text of its own first.
    virtual bool ProcessLine(const std::string& line) = 0;
    virtual void OnBegin() {}
    virtual void OnEnd() {}
    void WriteText(const std::string& text);
    void CopyRest() { m_copyRest = true; }
    void Stop() { m_stop = true; }

  private:
    std::string m_path, m_workPath;
    std::FILE* m_in = nullptr;
    std::FILE* m_out = nullptr;
    bool m_ok = false, m_copyRest = false, m_stop = false, m_modified = false;
};

// Adds a key=value line to a section without the profile readers' one-key-per-name rule.
class CXProfileLineWriter : public CLineFileEditor {
  public:
    // True when the file holds the line afterwards.
    bool Set(const std::string& path, const std::string& section, const std::string& key,
             const std::string& value);

  protected:
    bool ProcessLine(const std::string& line) override;
    void OnEnd() override;

  private:
    std::string m_section, m_key, m_value, m_line;
    std::string m_current;
    bool m_written = false, m_ok = false;
};

}  // namespace setup
