#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "base/buffers.h"
#include "base/hub_log.h"
#include "base/live_sockets.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "base/queue.h"
#include "base_fixture.h"

namespace orlen {
namespace {

using testing::EngineTest;
using testing::P;
using testing::S;

struct Counted : CListItem {
    explicit Counted(int* gone) : gone(gone) {}
    ~Counted() override { ++*gone; }
    int* gone;
};

class CountingHost : public Host {
  public:
    void PostEngineCallback(std::uintptr_t, std::intptr_t) override { ++posts; }
    bool IsKeyDown(int key) override { return key == down; }
    bool HasProgressWindow() override { return window; }
    void CreateProgressWindow(const std::string& caption) override {
        window = true;
        this->caption = caption;
    }
    void DestroyProgressWindow() override { window = false; }
    int posts = 0;
    int down = 0;
    bool window = false;
    std::string caption;
};

class BaseTest : public EngineTest {};

TEST_F(BaseTest, LockIsRecursiveForItsOwnerAndPostsOnEveryUnlock) {
    CountingHost host;
    SetHost(&host);
    CThreadLock lock;
    lock.Lock();
    lock.Lock();
    lock.Unlock();
    EXPECT_TRUE(lock.HeldByCaller());
    lock.Unlock();
    EXPECT_FALSE(lock.HeldByCaller());
    EXPECT_EQ(host.posts, 2);
    bool taken = false;
    std::thread other([&] {
        lock.Lock();
        taken = true;
        lock.Unlock();
    });
    other.join();
    EXPECT_TRUE(taken);
}

TEST_F(BaseTest, DestroyingAHeldLockReleasesIt) {
    auto* lock = new CThreadLock;
    lock->Lock();
    lock->Lock();
    lock->Lock();
    delete lock;  // the sanitizer's leak check and a clean exit are the test
}

TEST_F(BaseTest, SignalHandsTheDefaultValueForZero) {
    CSignalEvent event;
    static std::uint32_t seen[2];
    static int calls;
    calls = 0;
    event.defaultValue = 7;
    event.callback = [](CSignalEvent*, std::uint32_t, std::uint32_t value) {
        seen[calls++] = value;
    };
    event.Signal(0);
    event.Signal(3);
    EXPECT_EQ(seen[0], 7u);
    EXPECT_EQ(seen[1], 3u);
}

TEST_F(BaseTest, WaitMovesTheManualClockSixteenMillisecondsATick) {
    CSignalEvent event;
    const auto before = win32::clock::elapsed_ms();
    event.Wait(60);
    EXPECT_EQ(win32::clock::elapsed_ms() - before, 960);
}

TEST_F(BaseTest, QueueKeepsOrderCountAndMaximum) {
    int gone = 0;
    CQueue queue("AgyTranQ");
    EXPECT_EQ(queue.PopFirst(), nullptr);
    EXPECT_EQ(queue.Count(), 0);
    auto* a = new Counted(&gone);
    auto* b = new Counted(&gone);
    auto* c = new Counted(&gone);
    queue.Append(a);
    queue.Append(b);
    queue.Append(c);
    queue.Remove(b);
    EXPECT_EQ(queue.Count(), 2);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->previous, a);
    queue.Remove(b);  // in no list now: nothing changes
    EXPECT_EQ(queue.Count(), 2);
    delete b;
    EXPECT_EQ(queue.PopFirst(), a);
    EXPECT_EQ(queue.First(), c);
    EXPECT_EQ(c->previous, nullptr);
    queue.Append(a);
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.Maximum(), 3);
    EXPECT_EQ(queue.First(), nullptr);
    EXPECT_EQ(gone, 3);
    EXPECT_STREQ(queue.Name(), "AgyTranQ");
}

TEST_F(BaseTest, ResettingTheStateEmptiesTheStaticQueues) {
    int gone = 0;
    PostTransactionResponse(new Counted(&gone));
    PostHubQueueItem(3, nullptr, 1, 2, 0);
    // A batch's name still queued goes with its item (the leak checker sees it otherwise).
    const Byte name[] = {3, 'B', '~', '1'};
    PostHubQueueItem(1, PStrDup(name), 0, 0, 100, true);
    EXPECT_EQ(TransactionResponseQueue().Count(), 1);
    EXPECT_EQ(static_cast<HubQueueItem*>(HubQueue().First())->deadline, 0u);
    ResetEngineState();
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(TransactionResponseQueue().Count(), 0);
    EXPECT_STREQ(PrintQueue().Name(), "PrintQ");
    EXPECT_STREQ(ConnectQueue().Name(), "Connect");
}

TEST_F(BaseTest, ASocketIsLiveFromConstructionToDestruction) {
    auto* socket = new CLiveSocket;
    const void* seen = socket;
    EXPECT_TRUE(IsLiveSocket(seen));
    delete socket;
    EXPECT_FALSE(IsLiveSocket(seen));
    EXPECT_FALSE(IsLiveSocket(nullptr));
}

TEST_F(BaseTest, ByteBufferGrowsAndDropsItsFront) {
    CByteBuffer buffer;
    ASSERT_NE(buffer.Reserve(4), nullptr);
    ASSERT_TRUE(buffer.Append("ABCDEF", 6));
    EXPECT_GE(buffer.capacity, 6u);
    buffer.RemoveFront(2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data), buffer.length), "CDEF");
    Byte* block = buffer.data;
    EXPECT_EQ(buffer.Reserve(2), block);  // big enough: kept
}

TEST_F(BaseTest, NumbersIntoTexts) {
    Byte out[256];
    NumToPStrPadded(out, 7, 2, 2, '0');
    EXPECT_EQ(S(out), "07");
    NumToPStrPadded(out, 7, 4, 0, ' ');
    EXPECT_EQ(S(out), "7   ");
    NumToPStrPadded(out, 123, 2, 2, '0');
    EXPECT_EQ(S(out), "12");
    out[0] = 0;
    NumToPStrOrHashes(out, 0);
    NumToPStrOrHashes(out, 42);
    EXPECT_EQ(S(out), "###42");
    IntToPStr(-70000, out);
    EXPECT_EQ(S(out), "-70000");
    FormatDecimal4(2.5, out);
    EXPECT_EQ(S(out), "2.5000");
}

TEST_F(BaseTest, ParseNumberRules) {
    struct Case {
        const char* text;
        int base;
        std::int32_t value;
        int consumed;
    } cases[] = {
        {"$1F", 10, 31, 3}, {"  -42A", 10, -42, 5}, {"9Z", 10, 9, 1},    {"--5", 10, 0, 1},
        {"z", 36, 35, 1},   {"'AgcY'", 10, 0, 0},   {"12 3", 10, 12, 2}, {"", 10, 0, 0},
    };
    for (const Case& c : cases) {
        int consumed = -1;
        EXPECT_EQ(ParseNumber(c.text, c.base, &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    EXPECT_EQ((ParseNumber("$10", 10, nullptr), E().lastNumberBase), 16);
    E().characterConstants = true;
    EXPECT_EQ(std::uint32_t(ParseNumber("'AgcY'", 10, nullptr)), 0x41676359u);
}

TEST_F(BaseTest, StringEditing) {
    Byte s[256];
    PStrCopy(P(std::string(200, 'a')), s);
    EXPECT_TRUE(PStrAppendChecked(s, P(std::string(60, 'b'))));
    EXPECT_EQ(s[0], 200);
    PStrAppend(s, P(std::string(100, 'c')));
    EXPECT_EQ(s[0], 255);  // cut to the buffer
    Byte slot[8];
    PStrCopy(P("abc"), slot);
    PStrAppend(slot, P("defghij"), 8);
    EXPECT_EQ(S(slot), "abcdefg");
    PStrCopy(P("  \t Hi there \r"), s);
    PStrTrim(s);
    EXPECT_EQ(S(s), "Hi there");
    PStrDelete(s, 3, 100);
    EXPECT_EQ(S(s), "Hi");
    PStrCopy(P("12-3a4 5"), s);
    PStrKeepDigits(s, true);
    EXPECT_EQ(S(s), "12-345");
    PStrCopy(P("12 Main St."), s);
    PStrRemoveLetters(s);
    EXPECT_EQ(S(s), "12  .");
    PStrCopy(P("ab"), s);
    PStrPad(s, 5, 2, '*');
    EXPECT_EQ(S(s), "***ab");
    EXPECT_TRUE(PStrEqual(P("North"), P("NORTH"), false));
    EXPECT_FALSE(PStrEqual(P("North"), P("NORTH"), true));
    EXPECT_LT(PStrCompare(P("ab"), P("abc"), true), 0);
    EXPECT_TRUE(PStrContainsNoCase(P("approved here"), P("APPROVED")));
    EXPECT_TRUE(PStrContainsNoCase(P("x"), P("")));
    EXPECT_EQ(PStrCompareNoCase(P("abc"), P("ABCD")), -1);
    EXPECT_EQ(PStrCompareNoCase(P("b"), P("A")), 1);
    EXPECT_TRUE(PStrIsAllDigits(P("")));
    EXPECT_FALSE(PStrIsAllDigits(P("12a")));
    char field[] = "a,b;;c";
    EXPECT_STREQ(NextField(field, ",;"), "a");
    EXPECT_STREQ(NextField(nullptr, ",;"), "b");
    EXPECT_STREQ(NextField(nullptr, ",;"), "");
    EXPECT_STREQ(NextField(nullptr, ",;"), "c");
    EXPECT_EQ(NextField(nullptr, ",;"), nullptr);
}

TEST_F(BaseTest, LuhnCheckDigit) {
    EXPECT_TRUE(LuhnCheck("4111111111111111", 16));
    EXPECT_FALSE(LuhnCheck("4111111111111112", 16));
    EXPECT_TRUE(LuhnCheck("79927398713", 11));
}

TEST_F(BaseTest, DateAndTimeFields) {
    std::tm fields{};
    fields.tm_year = 103;
    fields.tm_mon = 0;
    fields.tm_mday = 5;
    fields.tm_hour = 14;
    fields.tm_min = 7;
    fields.tm_sec = 9;
    fields.tm_isdst = -1;
    std::uint32_t time = 0;
    MakeTime(&fields, &time);
    EXPECT_EQ(TimeNow(), time);  // the fixture's manual clock
    Byte date[8], clock[8], callDate[8], callTime[8], dateText[16], timeText[16], julian[6];
    CallDateValues call{callDate, callTime, dateText, timeText, julian};
    FormatDateTimeFields(time, date, clock, &call);
    EXPECT_EQ(S(date), "010503");
    EXPECT_EQ(S(clock), "140709");
    EXPECT_EQ(S(callDate), "010503");
    EXPECT_EQ(S(dateText), "01/05/03");
    EXPECT_EQ(S(timeText), "14:07:09");
    EXPECT_EQ(S(julian), "03005");

    Byte text[64];
    struct Case {
        int form;
        const char* text;
    } forms[] = {{1, "01/05/03"}, {2, "01/05/03"}, {0, "Sunday, January 5, 2003"}};
    for (const Case& c : forms) {
        FormatDatePStr(time, c.form, text);
        EXPECT_EQ(S(text), c.text) << c.form;
    }
    win32::clock::use_manual({1997, 12, 17, 9, 5, 3, 3});
    FormatDatePStr(TimeNow(), 3, text);
    EXPECT_EQ(S(text), "Wednesday, December 17, 1997");
    FormatTimePStr(TimeNow(), false, text);
    EXPECT_EQ(S(text), "09:05:03");
}

TEST_F(BaseTest, HubLogKeepsOneStampedFileADay) {
    struct LogHost : Host {
        void AppendLogLine(const Byte* text) override { lines.push_back(S(text)); }
        std::vector<std::string> lines;
    } host;
    SetHost(&host);
    auto read = [this](const std::string& name) {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    win32::clock::use_manual({1997, 12, 17, 8, 30, 0, 3});
    ASSERT_EQ(CHubLog::Open(folder.c_str()), 0);
    win32::clock::advance_ms(5000);
    CHubLog::Write(P("\"Front~12.TRX\" opened"));
    HubLogString(9);
    CHubLog::Close();
    EXPECT_FALSE(CHubLog::IsOpen());
    CHubLog::Write(P("not in the file"));  // the host still shows it
    EXPECT_EQ(read("Hub Log.12.17.97"),
              "12/17 08:30:05 \"Front~12.TRX\" opened\r\n12/17 08:30:05 Hub Log.\r\n");
    EXPECT_EQ(host.lines, (std::vector<std::string>{"12/17 08:30:05 \"Front~12.TRX\" opened",
                                                    "12/17 08:30:05 Hub Log.",
                                                    "12/17 08:30:05 not in the file"}));

    // The day's file is taken again; the next day gets its own.
    ASSERT_EQ(CHubLog::Open(folder.c_str()), 0);
    CHubLog::Write(P("again"));
    win32::clock::use_manual({1997, 12, 18, 0, 0, 1, 4});
    CHubLog::CheckDayChange();
    CHubLog::Write(P("next day"));
    CHubLog::Close();
    EXPECT_EQ(read("Hub Log.12.17.97").substr(63), "12/17 08:30:05 again\r\n");
    EXPECT_EQ(read("Hub Log.12.18.97"), "12/18 00:00:01 next day\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(Path("Hub Log.12.18.97").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(BaseTest, TicksAreSixtiethsOfTheClock) {
    const std::uint32_t start = GetTicks();
    win32::clock::advance_ms(1000);
    EXPECT_EQ(GetTicks() - start, 60u);
    win32::clock::advance_ms(std::int64_t(100) * 24 * 3600 * 1000);  // 100 days: no wrap in 64 bits
    EXPECT_EQ(GetTicks() - start, 60u + 100u * 24 * 3600 * 60);
}

TEST_F(BaseTest, KeysAndProgressFlagComeThroughTheHost) {
    CountingHost host;
    SetHost(&host);
    host.down = 0x11;
    EXPECT_TRUE(IsControlKeyDown());
    EXPECT_FALSE(IsShiftKeyDown());
    CloseProgressWindow();  // no window: only the flag
    EXPECT_EQ(KeepRunning(), 0);
    ShowProgressWindow(nullptr, P("Wait"), 0);
    EXPECT_EQ(KeepRunning(), -1);
    EXPECT_FALSE(host.window);
    ShowProgressWindow(nullptr, P("Calling"), 1);
    ShowProgressWindow(nullptr, P("Again"), 1);  // the open window keeps its caption
    EXPECT_EQ(host.caption, "Calling");
    CloseProgressWindow();
    EXPECT_FALSE(host.window);
    EXPECT_EQ(KeepRunning(), 0);
}

TEST_F(BaseTest, AlertJoinsItsFourParts) {
    SetParamText(P("One "), P("Two "), P("Three"), P(""));
    SetParamText(nullptr, P("2 "), nullptr, nullptr);
    ShowAcknowledgeAlert(0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "One 2 Three");
    EXPECT_EQ(boxes[0].caption, "Acknowledge");
    EXPECT_EQ(boxes[0].style, win32::kMbOk | win32::kMbIconQuestion);
}

TEST_F(BaseTest, IndexedStringsFallBackToTheProgramTable) {
    Byte out[256];
    LoadIndexedString(out, 606, 1);
    EXPECT_EQ(S(out), "/Transact/");
    LoadIndexedString(out, 600, 7);
    EXPECT_EQ(S(out), "/Transact/");
    LoadIndexedString(out, 606, 0);
    EXPECT_EQ(S(out), "");
    SetParamText(P("old"), P("old"), P("old"), P("old"));
    SetParamTextFromList(600, 1, 0, 2, 0);
    EXPECT_EQ(GetParamTextJoined(), "BAT.TRX");
}

TEST_F(BaseTest, FilePathsHaveOneSlash) {
    EXPECT_EQ(MakeFilePath("/tmp/x", P("Setup.orl")), "/tmp/x/Setup.orl");
    EXPECT_EQ(MakeFilePath("/tmp/x/", P("Setup.orl")), "/tmp/x/Setup.orl");
    EXPECT_EQ(MakeFilePath(nullptr, P("Setup.orl")), "Setup.orl");
}

TEST_F(BaseTest, FileManager) {
    { std::ofstream(Path("old.dat")) << std::string(100, 'x'); }
    EXPECT_EQ(FmCreate(P("old.dat"), folder.c_str()), kFmExists);
    std::int32_t length = 0;
    int handle = -1;
    ASSERT_EQ(FmOpen(P("OLD.DAT"), folder.c_str(), &handle), 0);  // found without regard to case
    ASSERT_EQ(FmGetEOF(handle, &length), 0);
    EXPECT_EQ(length, 100);

    int second = -1;
    EXPECT_EQ(FmOpen(P("old.dat"), folder.c_str(), &second), 13);  // no sharing
    EXPECT_EQ(second, -1);

    ASSERT_EQ(FmSetPos(handle, kFmFromEnd, -10), 0);
    char buffer[32];
    std::int32_t count = 32;
    EXPECT_EQ(FmRead(handle, &count, buffer), kFmEndOfFile);
    EXPECT_EQ(count, 10);
    count = 5;
    EXPECT_EQ(FmRead(handle, &count, buffer), kFmEndOfFile);
    EXPECT_EQ(count, 0);
    std::int32_t at = 0;
    EXPECT_EQ(FmGetPos(handle, &at), 0);
    EXPECT_EQ(at, 100);
    count = 3;
    EXPECT_EQ(FmWrite(handle, &count, "abc"), 0);
    EXPECT_EQ(FmFlush(-1), 0);
    EXPECT_EQ(FmClose(handle), 0);

    ASSERT_EQ(FmCreate(P("new.dat"), folder.c_str()), 0);
    struct stat info {};
    ASSERT_EQ(::stat(Path("new.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(FmExists(P("NEW.dat"), folder.c_str()));
    EXPECT_EQ(FmRename(P("new.dat"), folder.c_str(), P("renamed.dat")), 0);
    EXPECT_FALSE(FmExists(P("new.dat"), folder.c_str()));
    EXPECT_EQ(FmDelete(P("renamed.dat"), folder.c_str()), 0);
    EXPECT_EQ(FmOpen(P("renamed.dat"), folder.c_str(), &handle), 2);
}

TEST_F(BaseTest, CheckErrorTellsOnlyRealErrors) {
    class Ending : public Host {
      public:
        void ProgramEnd(int code) override { ended = code; }
        int ended = -1;
    } host;
    SetHost(&host);
    EXPECT_FALSE(FmCheckError(0));
    EXPECT_FALSE(FmCheckError(2));
    EXPECT_FALSE(FmCheckError(kFmEndOfFile));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(FmCheckError(28));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(host.ended, -1);
    bool closed = false;
    E().closeAtEnd.push_back([&] { closed = true; });
    EXPECT_TRUE(FmCheckError(13));
    EXPECT_EQ(host.ended, 13);
    EXPECT_TRUE(closed);
    EXPECT_EQ(
        boxes.back().text,
        "Fatal error: Cannot access files.  Be sure you are not running two copies of Orlenta.");
}

}  // namespace
}  // namespace orlen
