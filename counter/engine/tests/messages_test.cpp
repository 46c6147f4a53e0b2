// Message files, menu texts, the keyed text store and the memory pool as their callers see them.
#include "runtime/messages.h"

#include <cstdio>
#include <utility>

#include "files_test_support.h"
#include "runtime/fatal.h"

namespace zov::testing {
namespace {

using MessagesTest = FilesTest;

TEST_F(MessagesTest, BeforeLoadingEveryNumberReadsAsMissing) {
    EXPECT_EQ("msg# 1", MsgText(1));
    EXPECT_EQ("msg# 123", MsgText(123));
    EXPECT_EQ("msg# 850", MsgText(850));
}

TEST_F(MessagesTest, LoadingReadsBothFilesAndLaterLinesWin) {
    Write("VANDRELL.MSG",
          "5,\"word\"\n"
          "a line without a comma\n"
          "7,\"seven\"\n"
          "5,\"later\"\n"
          "0,\"YNQ\"\n"
          "9,\"\"\n"
          "-12,\"negative\"\n"
          "20,\"text, with \"quotes\" and commas\"\n");
    Write("VANDRELL.MSH", "7,\"override\"\r\n8,\"eight\"");
    MsgText(0);
    EXPECT_EQ("later", MsgText(5));
    EXPECT_EQ("override", MsgText(7));
    EXPECT_EQ("eight", MsgText(8));
    EXPECT_EQ("", MsgText(9));
    EXPECT_EQ("negative", MsgText(12));
    EXPECT_EQ("text, with \"quotes\" and commas", MsgText(20));
    EXPECT_EQ("msg# 6", MsgText(6));
    EXPECT_EQ("YNQ", G().AnswerKeys);
    EXPECT_EQ(root + "VANDRELL.HLP", G().HelpFileName);
    EXPECT_EQ("word", MsgText(1));   // no entry of its own: the first record
    EXPECT_EQ(1, FileFreeNumber());  // both files closed
}

TEST_F(MessagesTest, ComparisonsSeeTheTextsMsgTextGives) {
    Write("VANDRELL.MSG", "5,\"word\"\n9,\"\"\n");
    for (const bool loaded : {false, true}) {
        if (loaded) MsgText(0);
        for (const std::int32_t n : {5, 6, 9, 1, 850, 851}) {
            const Str m = MsgText(n);
            // A view is given only where MsgText reads a text that is there.
            std::string_view view = "left over";
            const bool there = MsgTextView(n, view);
            EXPECT_EQ(loaded && (n == 5 || n == 9 || n == 1), there) << n;
            EXPECT_EQ(there ? std::string_view(m) : std::string_view(), view) << n;
            for (const Str& text : {m, m + " more", Str("wor"), Str(), Str("msg#")}) {
                EXPECT_EQ(text == m, MsgTextEquals(n, text)) << n << " [" << text << "]";
                EXPECT_EQ(!m.empty() && text.rfind(m, 0) == 0, MsgTextBegins(n, text))
                    << n << " [" << text << "]";
            }
        }
    }
}

TEST_F(MessagesTest, ATextReadIntoAStringIsTheTextMsgTextGives) {
    Write("VANDRELL.MSG", "5,\"word\"\n9,\"\"\n30,\"" + Str(200, 'x') + "\"\n");
    for (const bool loaded : {false, true}) {
        if (loaded) MsgText(0);
        for (const std::int32_t n : {5, 6, 9, 1, 30, 850, 851, -3}) {
            Str out = "held before, longer than the texts";
            G().WorkString = "stored";
            const Str m = n > 0 ? MsgText(n) : Str();
            MsgTextInto(n, out);
            EXPECT_EQ(m, out) << n;
        }
        EXPECT_EQ("stored", MsgText(3));  // a negative number stores, as MsgText's does
    }
}

TEST_F(MessagesTest, SwitchRNamesOtherMessageFiles) {
    Write("SHOP.MSG", "5,\"shop\"\n");
    Write("SHOP.MSH", "6,\"help\"\n");
    Write("VANDRELL.MSG", "5,\"default\"\n");
    auto& g = G();
    g.SwitchChar = "-";
    g.InitArguments = "-X -RSHOP -D";
    g.CommandText = "-X -RSHOP -D";
    MsgText(0);
    EXPECT_EQ("shop", MsgText(5));
    EXPECT_EQ("help", MsgText(6));
}

TEST_F(MessagesTest, ProductMessageFileHoldsTheRuntimeMessages) {
    std::filesystem::copy_file(ZOV_ENGINE_DATA_DIR "/VANDRELL.MSG", root + "VANDRELL.MSG");
    MsgText(0);
    for (std::int32_t n : {9, 73, 131, 145, 146, 315, 352, 512, 524, 532})
        EXPECT_EQ(Str::npos, MsgText(n).find("msg#")) << n;
    EXPECT_GE(G().AnswerKeys.size(), 3u);
    EXPECT_EQ("REQ", MsgText(532));
    EXPECT_EQ(58u, MsgText(315).size());
}

TEST_F(MessagesTest, WindowsLineEndsAndAnEndOfFileMarkDoNotReachTheTexts) {
    std::filesystem::copy_file(ZOV_ENGINE_TESTDATA_DIR "/files/crlf.msg", root + "VANDRELL.MSG");
    MsgText(0);
    EXPECT_EQ("FIRST", MsgText(1));
    EXPECT_EQ("SECOND LINE", MsgText(2));
    EXPECT_EQ("LAST", MsgText(3));
}

TEST_F(MessagesTest, LongTextsAreStoredCutTo255AndReadCutTo127) {
    SetMessage(10, Str(200, 'a'));
    EXPECT_EQ(Str(127, 'a'), MsgText(10));
    SetMessage(11, Str(300, 'b'));  // a wrapped length byte would give 44 characters
    SetMessage(12, "next");
    EXPECT_EQ(Str(127, 'b'), MsgText(11));
    EXPECT_EQ("next", MsgText(12));
    EXPECT_EQ(201 + 256 + 5, G().MsgUsedBytes);
}

TEST_F(MessagesTest, ReloadingDoesNotOverflowTheBlock) {
    Str file;
    for (int n = 1; n <= 60; ++n) file += std::to_string(n) + ",\"" + Str(50, 'm') + "\"\n";
    Write("VANDRELL.MSG", file);  // about 3.3 KB: a block of 5 KB
    MsgText(0);
    MsgText(0);
    EXPECT_EQ(Str(50, 'm'), MsgText(60));
}

// What is worked out from the texts tells by the generation whether they changed since.
TEST_F(MessagesTest, EveryStoreAndEveryLoadStepsTheGeneration) {
    Write("VANDRELL.MSG", "1,\"ONE\"\n");
    const std::uint64_t start = G().MessageGeneration;
    MsgText(0);
    const std::uint64_t loaded = G().MessageGeneration;
    EXPECT_GT(loaded, start);
    MsgText(1);  // reading changes nothing
    EXPECT_EQ(loaded, G().MessageGeneration);
    G().WorkString = "UNO";
    MsgText(-1);
    EXPECT_GT(G().MessageGeneration, loaded);
    const std::uint64_t stored = G().MessageGeneration;
    MsgText(0);  // the same file again
    EXPECT_GT(G().MessageGeneration, stored);
}

TEST_F(MessagesTest, StorageBeyondTheBlockOrTheNumbersEndsTheEngine) {
    // A number's magnitude counts, also where it has no 32-bit form.
    for (const auto& [number, shown] :
         {std::pair{"851", " 851"}, std::pair{"-851", " 851"},
          std::pair{"-2147483648", " 2147483647"}, std::pair{"-99999999999", " 2147483647"}}) {
        Write("VANDRELL.MSG", std::string(number) + ",\"too far\"\n");
        EXPECT_THROW(MsgText(0), EngineFatalEnd) << number;
        EXPECT_EQ(std::string("MESSAGES  0 7 2048") + shown + " 850", G().RtMessageText);
    }

    ResetEngineGlobals();
    for (int n = 1; n <= 20; ++n) SetMessage(n, Str(100, 'x'));
    EXPECT_THROW(SetMessage(21, Str(100, 'x')), EngineFatalEnd);
    EXPECT_EQ(0u, G().RtMessageText.find("MESSAGES  2020 100 2048 21"));
}

// A message rewritten in the file is taken at once; however often that happens in one load, the
// other texts stay and the engine does not end for want of room.
TEST_F(MessagesTest, AReplacedMessageReadsAtOnceAndTheBlockMakesRoom) {
    Str file = "7,\"first\"\n";
    for (int n = 200; n < 210; ++n) file += std::to_string(n) + ",\"" + Str(60, 'a') + "\"\n";
    Write("VANDRELL.MSG", file);  // about 0.7 KB: a block of 2 KB
    MsgText(0);
    ASSERT_EQ(2048, G().MsgBlockSize);
    const std::uint64_t generation = G().MessageGeneration;
    ReplaceMessage(250, "HELLO WORLD");
    EXPECT_EQ("HELLO WORLD", MsgText(250));
    EXPECT_GT(G().MessageGeneration, generation);
    for (int round = 0; round < 100; ++round)
        ReplaceMessage(200 + round % 10, Str(100, static_cast<char>('A' + round % 26)));
    for (int n = 200; n < 210; ++n)
        EXPECT_EQ(Str(100, static_cast<char>('A' + (90 + n - 200) % 26)), MsgText(n)) << n;
    EXPECT_EQ("HELLO WORLD", MsgText(250));
    EXPECT_EQ("first", MsgText(7));
    EXPECT_EQ("first", MsgText(1));  // no entry of its own: still the first record

    // Live texts that fill the block get a larger one.
    for (int n = 300; n < 320; ++n) ReplaceMessage(n, Str(200, 'z'));
    EXPECT_GT(G().MsgBlockSize, 2048);
    EXPECT_EQ(Str(127, 'z'), MsgText(319));
    EXPECT_EQ("first", MsgText(7));
    MsgText(0);  // the next load reads the file again
    EXPECT_EQ("msg# 250", MsgText(250));

    for (std::int32_t outside : {0, -5, 851}) ReplaceMessage(outside, "no");  // no fatal end
}

TEST_F(MessagesTest, MenuItemsGiveLabelDescriptionAndRecordedMessage) {
    SetMessage(5, "secret");
    std::int32_t mode = 0;
    MenuItemText(mode, -2, 0);  // start loading
    G().WorkString = "Print|Prints the batch   |x";
    MenuItemText(mode, 3, 0);
    G().WorkString = "Exit";
    MenuItemText(mode, 3, 1);
    MenuItemText(mode, -1, 0);  // end loading

    mode = 0;
    EXPECT_EQ("Print", MenuItemText(mode, 3, 0));
    mode = 9999;
    EXPECT_EQ("Prints the batch", MenuItemText(mode, 3, 0));
    EXPECT_EQ(9999, mode);
    mode = 0;
    EXPECT_EQ("E", MenuItemText(mode, 3, 1));  // no "|": the first character
    mode = 9999;
    EXPECT_EQ("", MenuItemText(mode, 3, 1));
    mode = 0;
    EXPECT_EQ("", MenuItemText(mode, 3, 2));  // never loaded

    mode = -5;
    MenuItemText(mode, 3, 1);
    EXPECT_EQ(-5, mode);
    mode = 1;
    EXPECT_EQ("secret", MenuItemText(mode, 3, 1));
    mode = -9999;
    MenuItemText(mode, 3, 1);
    EXPECT_EQ(0, mode);
    mode = 1;
    EXPECT_EQ("", MenuItemText(mode, 3, 1));
    mode = 0;
    EXPECT_EQ("", MenuItemText(mode, 40, 99));  // outside the tables
}

// The label's first character, read in place, is the one the label gives, and while the menus
// load the item is still stored as the label's call stores it.
TEST_F(MessagesTest, MenuItemInitialIsTheLabelsFirstCharacter) {
    std::int32_t mode = 0;
    const std::int32_t items = 4;
    EXPECT_EQ(' ', MenuItemInitial(2, 0));  // no menu block yet
    MenuItemText(mode, -2, 0);
    const char* texts[items] = {"Print|Prints", "Exit", "|no label", "V"};
    for (std::int32_t i = 0; i < items; ++i) {
        G().WorkString = texts[i];
        if (i == 2) {
            EXPECT_EQ(' ', MenuItemInitial(2, i));  // loading: stored, as the label's call does
        } else {
            MenuItemText(mode, 2, i);
        }
    }
    MenuItemText(mode, -1, 0);
    for (const auto& [menu, item] : std::initializer_list<std::pair<std::int32_t, std::int32_t>>{
             {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 17}, {2, 18}, {2, -1}, {-1, 0}, {13, 0}}) {
        mode = 0;
        const Str label = MenuItemText(mode, menu, item);
        EXPECT_EQ(label.empty() ? ' ' : label[0], MenuItemInitial(menu, item))
            << menu << " " << item;
    }
    mode = 0;
    EXPECT_EQ("", MenuItemText(mode, 2, 2));
    EXPECT_EQ('E', MenuItemInitial(2, 1));
}

TEST_F(MessagesTest, MenuOverflowEndsTheEngineWithMessage145) {
    SetMessage(145, "TOO MANY ITEMS");
    std::int32_t mode = 0;
    G().WorkString = "x|y";
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(MenuItemText(mode, 12, 0), EngineFatalEnd);
    EXPECT_EQ("MENU TOO MANY ITEMS\n", ::testing::internal::GetCapturedStdout());
    EXPECT_EQ("MENU TOO MANY ITEMS", G().RtMessageText);
    G().WorkString = Str(5120, 'z');
    EXPECT_THROW(MenuItemText(mode, 0, 0), EngineFatalEnd);
}

TEST_F(MessagesTest, KeyedTextsAreFoundOnlyAfterACommit) {
    Str text = "ABCstored value";
    EXPECT_EQ("", TextStoreByKey(text));
    EXPECT_EQ("stored value", text);
    Str key = "ABC";
    EXPECT_EQ("", TextStoreByKey(key));
    Str commit = "~";
    TextStoreByKey(commit);
    EXPECT_EQ("stored value", TextStoreByKey(key));
    Str unknown = "XYZ";
    EXPECT_EQ("", TextStoreByKey(unknown));
}

TEST_F(MessagesTest, EveryCommittedKeyIsFoundAcrossRecordBoundaries) {
    for (int i = 0; i < 60; ++i) {
        char entry[16];
        std::snprintf(entry, sizeof entry, "K%02dvalue %d", i, i);
        Str text = entry;
        TextStoreByKey(text);
    }
    Str commit = "~";
    TextStoreByKey(commit);
    for (int i = 0; i < 60; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "K%02d", i);
        Str k = key;
        EXPECT_EQ("value " + std::to_string(i), TextStoreByKey(k)) << key;
    }
}

TEST_F(MessagesTest, PoolMovesStayInsideTheirBlocks) {
    std::intptr_t block = 0;
    Str data = "record";
    PoolBlockMove(256, block, data, 0);  // a new block of 256 bytes
    EXPECT_NE(0, block);
    EXPECT_EQ("", data);
    PoolBlockMove(0, block, data, 0);
    ASSERT_EQ(129u, data.size());
    EXPECT_EQ("record" + Str(122, ' ') + '\0', data);

    data = Str(200, 'q');
    PoolBlockMove(1, block, data, 255);  // the last byte: the record goes into the block's room
    PoolBlockMove(0, block, data, 255);
    EXPECT_EQ(Str(128, 'q') + '\0', data);
    data = "far";
    PoolBlockMove(1, block, data, 256);  // outside: nothing is written
    EXPECT_EQ("", data);
    PoolBlockMove(0, block, data, -1);
    EXPECT_EQ(Str(129, '\0'), data);

    std::intptr_t screen = 0;
    PoolBlockMove(-1, screen, data, 0);
    EXPECT_NE(0, screen);
    EXPECT_NE(block, screen);
    EXPECT_EQ(9999, RtFreeSpace(0));
}

}  // namespace
}  // namespace zov::testing
