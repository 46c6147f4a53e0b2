#include "shared/record_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orlen {
namespace {

const std::string E(1, '\x1e');

// Feeds the chunks as a socket would (Reserve, receive what fits, Commit) and takes every
// record after each.
std::vector<std::string> Feed(CRecordBuffer& buffer, const std::vector<std::string>& chunks) {
    std::vector<std::string> records;
    for (const std::string& chunk : chunks) {
        std::size_t at = 0;
        while (at < chunk.size()) {
            auto area = buffer.Reserve();
            const std::size_t n = std::min(area.size(), chunk.size() - at);
            std::copy_n(chunk.begin() + at, n, area.begin());
            buffer.Commit(n);
            at += n;
            for (auto r = buffer.Take(); !r.empty(); r = buffer.Take())
                records.emplace_back(r.begin(), r.end());
        }
    }
    return records;
}

TEST(RecordBuffer, RecordsInOneSegmentComeInOrderAndASplitOneAtItsEndByte) {
    CRecordBuffer buffer(2048, 2048);
    EXPECT_EQ(Feed(buffer, {"one" + E + "two" + E + "thr"}),
              (std::vector<std::string>{"one" + E, "two" + E}));
    std::size_t rest = 0;
    EXPECT_TRUE(buffer.Take(&rest).empty());
    EXPECT_EQ(rest, 3u);
    EXPECT_EQ(Feed(buffer, {"ee"}), std::vector<std::string>{});
    EXPECT_EQ(Feed(buffer, {E}), std::vector<std::string>{"three" + E});
    EXPECT_EQ(buffer.Remaining(), 0u);
}

TEST(RecordBuffer, AFullBufferWithoutEndByteDropsThroughTheNextEndByte) {
    CRecordBuffer buffer(2048, 2048);
    const std::string ping = "KifaIA000000\tPING" + E;
    const std::string msg = "KifaUA000000\tMSG\tHello\t" + E;
    EXPECT_EQ(Feed(buffer, {std::string(5000, 'x') + ping + msg}), std::vector<std::string>{msg});
    EXPECT_EQ(buffer.Dropped(), 5000 + ping.size());

    // Exactly full, then the end byte alone: the whole run goes.
    CRecordBuffer exact(2048, 2048);
    EXPECT_EQ(Feed(exact, {std::string(4096, 'y'), E, "ok" + E}), std::vector<std::string>{"ok" + E});
    EXPECT_EQ(exact.Dropped(), 4097u);
}

TEST(RecordBuffer, ARecordJustUnderTheCapacityIsKept) {
    CRecordBuffer buffer(2048, 2048);
    const std::string big = std::string(4095, 'z') + E;
    EXPECT_EQ(Feed(buffer, {big.substr(0, 1000), big.substr(1000)}), std::vector<std::string>{big});
    EXPECT_EQ(buffer.Dropped(), 0u);
}

}  // namespace
}  // namespace orlen
