#pragma once
// A freshly loaded engine as a library request finds it: a message file fixture, the codes C1,
// R1 and D1 in the configured code list with their forms, and the run state that the request
// entry sets before every request.
#include <string>
#include <vector>

#include "config/entry_form.h"
#include "dispatch/dispatcher.h"
#include "files_test_support.h"
#include "interface/request_entry.h"
#include "menu_fixture.h"
#include "program/main_program.h"
#include "record/field_values.h"
#include "record/record_line.h"

namespace zov::testing {

inline constexpr const char* kDispatchRoleCodes =
    "TIP TAX CSH AMT EXP ACT CHK APV INV REF FEE ADD ZIP GRA SEQ TP2 ST1 ST2 SUR AUT ZP2 AM2 "
    "TOT AMX ACC EXQ APC";

struct DispatchTest : FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        SetMessage(1, "YES");
        SetMessage(166, "REQUEST REFUSED");
        SetMessage(321, "D1 D2");
        SetMessage(322, "C1 C3 CF");
        SetMessage(327, "R1");
        SetMessage(351, kDispatchRoleCodes);
        SetMessage(354, "SEL");
        SetMessage(502, "ANS");
        SetMessage(532, "REQ");
        SetMessage(541, "TMP");
        auto& g = G();
        g.ProcessorLetter1 = 'V';
        g.CardTypeFileName = ZOV_ENGINE_TESTDATA_DIR "/dispatch/forms.def";
        std::int32_t mode = kFormLoadDefinitions;
        EntryFormRun(mode);
        Menus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT |", "Report|aSR1 REPORT,INV |"},
               {"Debit|D|", "Debit|aSD1 DEBIT,ACT AMT |"}},
              {{"C1", 0, 1}, {"R1", 0, 2}, {"D1", 1, 1}});
        g.StationRequestDirectory = root;
        g.StationId = "001";
        g.RequestDirectory = root + "req/";
        std::filesystem::create_directories(g.RequestDirectory);
        g.StationCount = 2;
        // A merchant that takes Visa in slot 0 and writes amounts with a point.
        g.StrStore5x12Tables[0][0] = "VISA";
        g.AuthProcessorLetters[0] = 'V';
        SetMessage(360, "VI");
        SetMessage(35, "APPROVED");  // the approval word host replies are judged by
        g.WorkString = "..";
        FormatSetting(-31);
        LibraryRequest("");
    }

    using Code = MenuCode;
    static void Menus(const std::vector<std::vector<std::string>>& menus,
                      const std::vector<Code>& codes) {
        LoadMenus(menus, codes);
    }

    // The request line parsed into the record and the run state of a library request.
    static void LibraryRequest(const std::string& line) {
        auto& g = G();
        g.AnswerText.clear();  // the request entry empties it after every request
        g.WorkString = line;
        std::int32_t number = 0, mode = kReadReplace;
        if (!line.empty()) ReadRecord(number, mode);
        ResetRequestRunState();
        g.RequestRun = 1;
    }

    // Runs program "1" with the entry letter.
    static void Dispatch(char entry = ' ') {
        G().ChainSubCode = static_cast<unsigned char>(entry);
        DispatchRequest();
    }

    // The completion step's return: the host answered.
    static void HostAnswered(bool approved, const std::string& reply) {
        auto& g = G();
        ASSERT_EQ(0u, g.ProgramChain.rfind("2 ", 0)) << g.ProgramChain;
        g.ProgramChain.erase(0, 2);
        g.ApprovedFlag = approved ? -1 : 0;
        g.ExtensionValue3 = reply;
        g.ExtensionValue3Length = static_cast<std::int32_t>(reply.size());
        Dispatch('T');
        if (g.ProgramChain.rfind("CE1E", 0) == 0) {  // a master ends its host session first
            g.ProgramChain.erase(0, 4);
            Dispatch('E');
        }
    }
};

}  // namespace zov::testing
