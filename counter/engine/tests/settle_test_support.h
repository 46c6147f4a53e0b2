#pragma once
// A copy of the sample installation for settlement runs, with the batch review stood in: the
// stand-in splits the slot's data file as a batch close does and gives the figures a test sets.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hostmsg/stored_answer_walk.h"
#include "program/settle_batch.h"
#include "program/settle_close.h"
#include "sample_installation.h"

namespace zov::testing {

inline std::string Quoted(const std::vector<std::string>& items) {
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) line += (i ? ",\"" : "\"") + items[i] + "\"";
    return line + "\r\n";
}

inline std::string Sale(const std::string& amount, const std::string& date) {
    return Quoted({"C1", "4111111111111111", "1227", amount}) +
           Quoted({date, "10:00:00", "APPROVED 123456", "A", "", ""});
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

// The figures the stood-in review gives; a negative count of sales counts the "C1" records of
// the data file instead.
struct ReviewFigures {
    Str text, net = "1350", credit;
    std::int32_t count = -1, items = -1, settle = -1, force = 0, reviewFlag = -1;
    std::int32_t calls = 0, settledCalls = 1000;  // calls after settledCalls give an empty batch
};
inline ReviewFigures& Figures() {
    static ReviewFigures f;
    return f;
}

// Stands in for the batch review's close split: every record of the slot's data file is settled,
// none stays pending.
inline void WholeBatchReview(Str& text1, std::int32_t& count, Str& net, std::int32_t& items,
                             std::int32_t& settle, Str& credit, std::int32_t& force) {
    auto& g = G();
    const Str data =
        g.DataFileBase + g.DataFileLetters[static_cast<std::size_t>(g.CardTypeSlot)] + ".000";
    const std::string all = ReadFile(data);
    const std::string stamp = "\"" + g.TodayText + "\"\r\n";
    std::ofstream(g.FileDirectory + "PND", std::ios::binary) << stamp;
    std::ofstream(g.FileDirectory + "STL", std::ios::binary) << all;
    std::ofstream(g.FileDirectory + "INP", std::ios::binary) << all;
    ReviewFigures& f = Figures();
    const bool empty = ++f.calls > f.settledCalls;
    const auto sales = empty ? 0 : static_cast<std::int32_t>(Count(all, "\"C1\""));
    text1 = f.text;
    count = f.count < 0 || empty ? sales : f.count;
    items = f.items < 0 || empty ? sales : f.items;
    settle = f.settle < 0 || empty ? sales : f.settle;
    net = empty ? Str() : f.net;
    credit = f.credit;
    force = f.force;
    g.ReviewFlag = f.reviewFlag;
}

struct SettleInstallationTest : SampleInstallationTest {
    SettleReviewFunction keptReview = nullptr;
    SettleRecordFunction keptRecords = nullptr;
    void SetUp() override {
        SampleInstallationTest::SetUp();
        Figures() = ReviewFigures{};
        keptReview = SettleReview();
        keptRecords = SettleRecordStep();
        SettleReview() = &WholeBatchReview;
    }
    void TearDown() override {
        SettleReview() = keptReview;
        SettleRecordStep() = keptRecords;
        SettleBeforeCloseStep() = nullptr;
        SampleInstallationTest::TearDown();
    }
    std::string Answer(const std::string& request) {
        Request r(request, 128);
        r.run();
        return r.answer();
    }
    std::string Read(const std::string& name) const { return ReadFile(dir / name); }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir / name); }
    // Opens the stored-answer walk on a pass input file of the given records (the day stamp first).
    void OpenWalkOn(const std::string& records) {
        Write("INP", "\"12-26-2026\"\r\n" + records);
        auto& g = G();
        const Str kept = g.StoredAnswerFile;
        g.StoredAnswerFile = (dir / "INP").string();
        std::int32_t mode = kWalkOpen, none = 0;
        Str text;
        StoredAnswerWalk(mode, text, none, none, text, none, none, text, none, text, text, text,
                         text, none, none);
        g.StoredAnswerFile = kept;
        ASSERT_NE(kWalkFailed, mode);
    }
    // The five card lines settle through processor "G"; the options line selects the list log.
    void SettleThroughG() {
        std::string set = Read("VANDRELL.SET");
        for (std::size_t p = set.find("\"V\",\"0\""); p != std::string::npos;
             p = set.find("\"V\",\"0\"", p))
            set.replace(p, 7, "\"V\",\"G\"");
        const std::string options = "\"Y\",\"Y\",\"\",\"N\"";
        const std::size_t o = set.find(options);
        ASSERT_NE(std::string::npos, o);
        set.replace(o, options.size(), "\"Y\",\"Y\",\"L\",\"N\"");
        Write("VANDRELL.SET", set);
    }
    std::string Archive() const {
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("VANDRELC.", 0) == 0 && name.size() == 12 &&
                std::isdigit(static_cast<unsigned char>(name[9])) && name != "VANDRELC.000")
                return ReadFile(e.path());
        }
        return {};
    }
};

}  // namespace zov::testing
