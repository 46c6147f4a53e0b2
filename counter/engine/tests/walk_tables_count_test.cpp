// Every writer of the tables a stored-answer record's checks read steps WalkTablesCount.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "files_test_support.h"
#include "hostmsg/param_download.h"
#include "record/field_values.h"
#include "runtime/key_lists.h"
#include "runtime/messages.h"
#include "setfile/set_file.h"

namespace zov::testing {
namespace {

using WalkTablesCountTest = FilesTest;

void Stored(const Str& text, const std::function<void()>& store) {
    G().WorkString = text;
    store();
}

TEST_F(WalkTablesCountTest, EveryWriterOfTheTablesStepsTheCount) {
    Write("VANDRELL.MSG", "5,\"word\"\r\n");  // loading without one ends the engine
    struct Writer {
        const char* name;
        std::function<void()> write;
    };
    std::int32_t cursor = 0;
    std::intptr_t block = 0;
    const auto storeMenuItem = [] {
        std::int32_t mode = 0;
        G().WorkString = "Sale|C1|";
        MenuItemText(mode, 0, 0);
    };
    const auto storeKeyed = [] {
        Str text = "ABCsome text";
        TextStoreByKey(text);
    };
    const auto commitKeyed = [] {
        Str text = "~";
        TextStoreByKey(text);
    };
    const auto storeMessage = [] { Stored("stored", [] { MsgText(-40); }); };
    // The blocks are made at the first store into them; the rows after those store alone.
    const Writer writers[] = {
        {"menu tables emptied before the menu block",
         [] {
             std::int32_t mode = 1;
             MenuItemText(mode, 0, 0);
         }},
        {"messages loaded", [] { MsgText(0); }},
        {"message block made", storeMessage},
        {"message stored", storeMessage},
        {"menu block made", storeMenuItem},
        {"menu item stored", storeMenuItem},
        {"keyed block made", storeKeyed},
        {"keyed text stored", storeKeyed},
        {"keyed index block made", commitKeyed},
        {"keyed index written", commitKeyed},
        {"menu message number",
         [] {
             std::int32_t mode = -12;
             MenuItemText(mode, 1, 2);
         }},
        {"menu load restarted",
         [] {
             std::int32_t mode = 0;
             MenuItemText(mode, -2, 0);
         }},
        {"string table", [] { Stored("T1", [] { StrStore5x12(-3, 4); }); }},
        {"slot table A", [] { Stored("XA", [] { StrStore3x2A(-2, 1, 0); }); }},
        {"slot table B", [] { Stored("XB", [] { StrStore3x2B(-3, 0, 1); }); }},
        {"format setting", [] { Stored(".,", [] { FormatSetting(-31); }); }},
        {"format setting by text", [] { StoreFormatSetting(30, "2"); }},
        {"code lists emptied", [&cursor] { StrStore2x2x13(0, cursor, 0); }},
        {"code list appended",
         [&cursor] {
             cursor = 4;
             G().StoreValueText = "~01~|";
             Stored("C1|", [&cursor] { StrStore2x2x13(-1, cursor, 1); });
         }},
        {"pool block allocated", [&block] { block = RtAllocBlock(512); }},
        {"pool block written",
         [&block] {
             Str data = "record";
             PoolBlockMove(512, block, data, 0);
         }},
        {"pool block freed", [&block] { RtFreeBlock(block); }},
        {"key-list index built",
         [] {
             std::int32_t mode = kKeyListBuildIndex;
             KeyListLookup(mode, "");
         }},
        {"card-type line",
         [] {
             EngineGlobals& g = G();
             g.WorkString = "VI";
             for (auto& f : g.FieldValueArray) f.clear();
             g.FieldValueArray[14] = "A";
             TakeCardTypeLine(0, kPassMain);
         }},
        {"dial settings downloaded",
         [] {
             EngineGlobals& g = G();
             g.CurrentProcessorCode = 'Y';
             g.FieldSeparatorText = "\x1C";
             g.SettlementHeaderText = "HD000000000000XX";
             g.CardTypeSlot = 1;
             g.StrStore3x2BTables[0][0][1] = "5551234567";
             Str reply = "0123456789 8005551111 \x1C\x1C\x1C" + g.SettlementHeaderText + "960";
             std::int32_t length = static_cast<std::int32_t>(reply.size()), flag = 0;
             ParamDownloadAnswer(reply, length, flag);
         }},
        {"merchant downloaded",
         [] {
             EngineGlobals& g = G();
             g.StrStore5x12Tables[3][1] = "OLDMERCHANT1";
             Str reply = "0123456789\x1C\x1CNEWMERCHANT9\x1C" + g.SettlementHeaderText + "960";
             std::int32_t length = static_cast<std::int32_t>(reply.size()), flag = 0;
             ParamDownloadAnswer(reply, length, flag);
         }},
    };
    for (const Writer& w : writers) {
        const std::uint64_t before = G().WalkTablesCount;
        w.write();
        EXPECT_GT(G().WalkTablesCount, before) << w.name;
    }
    // The two downloads above reached the tables (and nothing else stepped for them).
    EXPECT_EQ(G().StrStore3x2BTables[0][0][1], "8005551111");
    EXPECT_EQ(G().StrStore5x12Tables[3][1], "NEWMERCHANT9");
}

TEST_F(WalkTablesCountTest, ReadingTheTablesLeavesTheCount) {
    G().FieldCodeList = "ACC|";
    std::int32_t load = 0;
    G().WorkString = "Sale|C1|";
    MenuItemText(load, 0, 0);  // the menu block in place: before it, every menu read resets it
    const std::uint64_t before = G().WalkTablesCount;
    std::int32_t cursor = 4, mode = 3;
    StrStore5x12(3, 4);
    StrStore3x2A(1, 1, 0);
    FormatSetting(31);
    StrStore2x2x13(1, cursor, 0);
    G().WorkString = "C1";
    CodeValueLookup(4, 0);
    MsgText(35);
    MenuItemText(mode, 1, 2);
    Str key = "ABC";
    TextStoreByKey(key);
    EXPECT_EQ(G().WalkTablesCount, before);
}

}  // namespace
}  // namespace zov::testing
