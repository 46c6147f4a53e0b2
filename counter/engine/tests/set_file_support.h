#pragma once
// Set files for the set-file tests: seventeen record lines built from the fields a test names,
// and the message texts that the loader reads.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "files_test_support.h"

namespace zov::testing {

// One set-file line: its code field and the record fields a test gives (the rest empty).
struct SetLine {
    std::string code;
    std::map<int, std::string> fields;
};

// Line numbers 1 to 17 to their content; lines not given are empty.
inline std::string SetFileText(const std::map<int, SetLine>& lines) {
    std::string text;
    for (int n = 1; n <= 17; ++n) {
        SetLine line;
        if (auto it = lines.find(n); it != lines.end()) line = it->second;
        text += "\"" + line.code + "\"";
        for (int k = 0; k <= 20; ++k) {
            auto f = line.fields.find(k);
            text += ",\"" + (f == line.fields.end() ? std::string() : f->second) + "\"";
        }
        text += "\r\n";
    }
    return text;
}

struct SetFileTest : FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        g.SetBaseName = "SHOPBASE.";
        g.SetBasePath = root + "SHOPBASE.";
        g.DataDirectory.clear();
        g.SwitchChar = "-";
        g.AnswerKeys = "YNX";
        for (const auto& [n, text] : LoaderMessages()) SetMessage(n, text);
        // Menus for every processor group, whatever letters a set file names.
        const std::string menus =
            "\"CREDIT\",\"C+\"\r\n\"SALE\",\"aSC1 SALE,ACT EXP AMT \"\r\n\"END\",\"\"\r\n"
            "\"DEBIT\",\"D+\"\r\n\"SALE\",\"aSD1 SALE,ACT AMT \"\r\n\"END\",\"\"\r\n"
            "\"CHECK\",\"G+\"\r\n\"SALE\",\"aSG1 SALE,ACT AMT \"\r\n\"END\",\"\"\r\n";
        for (const char* name : {"SHOPBASE.MNU", "VANDRELL.MNU"}) Write(name, menus);
        g.MenuDefinitionFileName = root + "SHOPBASE.MNU";  // as the start-up load leaves it
    }

    // The messages the loader reads.
    static const std::vector<std::pair<int, std::string>>& LoaderMessages() {
        static const std::vector<std::pair<int, std::string>> messages{
            {89, "NO MENU FOR A PROCESSOR IN USE"},
            {146, "ERROR"},
            {162, "NONE"},
            {302, "ENTER"},
            {311, "RSHIFT-"},
            {312, "LSHIFT-"},
            {313, "CTRL-"},
            {314, "ALT-"},
            {315,
             "\x1b"
             "1234567890-=\bQWERTYUIOP[]"},
            {359, "V"},
            {508, "MRC"},
            {511, "MNU"},
            {515, "PRE"},
            {532, "REQ"},
            {534, "SET"},
            {537, "TMP"},
            {708, "SKIP"},
            {722, "ABCDEFGHIJKL"},
            {729, "XLNK"}};
        return messages;
    }

    // The same messages as the message file of an installation in the program directory, for
    // tests that run the start-up settings (which load the message files anew).
    void WriteMessageFile(const std::string& fileName) const {
        std::string text = "0,\"YNX\"\r\n";
        for (const auto& [n, message] : LoaderMessages())
            text += std::to_string(n) + ",\"" + message + "\"\r\n";
        Write(fileName, text);
    }

    // A merchant's set file in the program directory whose merchant name is name.
    void WriteSetFile(const std::string& fileName, const std::string& name,
                      std::map<int, SetLine> lines = {}) {
        lines[2].code = name;
        Write(fileName, SetFileText(lines));
    }
};

}  // namespace zov::testing
