#include "util/item.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const unsigned char kBytes[] = {1, 2, 3, 4, 5};

std::string Bytes(const CVKLItem& item) {
    return std::string(reinterpret_cast<const char*>(item.GetBuffer()), item.GetLength());
}

TEST(Item, InitCopiesAndNullKeepsContent) {
    CVKLItem item(kBytes, 5);
    EXPECT_NE(item.GetBuffer(), kBytes);
    EXPECT_EQ(Bytes(item), std::string("\1\2\3\4\5"));
    EXPECT_EQ(item.Init(nullptr, 3), 0);
    EXPECT_EQ(Bytes(item), std::string("\1\2\3\4\5"));
    EXPECT_EQ(item.Init(static_cast<CVKLItem*>(nullptr)), 0);

    EXPECT_EQ(item.Init(kBytes, 0), 1);
    EXPECT_NE(item.GetBuffer(), nullptr);
    EXPECT_EQ(item.GetLength(), 0u);
    EXPECT_EQ(item.IsEmpty(), 1);

    // Re-initialising from its own bytes keeps them: the old block stays in the heap.
    item.Init(kBytes + 1, 4);
    item.Init(item.GetBuffer(), 2);
    EXPECT_EQ(Bytes(item), std::string("\2\3"));
}

TEST(Item, EqualityNeedsBytesOnBothSides) {
    CVKLItem never1, never2, empty1, empty2;
    empty1.Init(kBytes, 0);
    empty2.Init(kBytes, 0);
    struct Case {
        const CVKLItem* a;
        const CVKLItem* b;
        int equal;
    };
    CVKLItem abc(kBytes, 3), abc2(kBytes, 3), ab(kBytes, 2), bcd(kBytes + 1, 3);
    for (const Case& c : {Case{&never1, &never2, 0}, Case{&empty1, &empty2, 1},
                          Case{&never1, &empty1, 0}, Case{&abc, &abc2, 1}, Case{&abc, &ab, 0},
                          Case{&abc, &bcd, 0}}) {
        EXPECT_EQ(c.a->IsEqual(c.b), c.equal);
        EXPECT_EQ(*c.a == *c.b, c.equal);
    }
}

TEST(Item, CopiesAndAssignmentOwnTheirBytes) {
    CVKLItem a(kBytes, 3);
    CVKLItem b(a);
    CVKLItem c;
    c = a;
    a.Init(kBytes + 2, 3);
    EXPECT_EQ(Bytes(b), std::string("\1\2\3"));
    EXPECT_EQ(Bytes(c), std::string("\1\2\3"));
    c = c;
    EXPECT_EQ(Bytes(c), std::string("\1\2\3"));

    CVKLHeap heap;
    unsigned char* out = nullptr;
    unsigned length = 0;
    ASSERT_EQ(a.CopyTo(&out, &length, &heap), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), std::string("\3\4\5"));
}

TEST(OList, AddsGetsAndDeletes) {
    int e[4] = {};
    CVKLOList list;
    EXPECT_EQ(list.DeleteItem(0), 0);
    EXPECT_EQ(list.IsEmpty(), 1);
    list.AddLast(&e[1]);
    list.AddLast(&e[2]);
    list.AddFirst(&e[0]);
    EXPECT_EQ(list.GetLength(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.GetItem(i), &e[i]);
    EXPECT_EQ(list.GetItem(3), nullptr);
    EXPECT_EQ(list.DeleteItem(3), 0);
    EXPECT_EQ(list.DeleteItem(1), 1);
    EXPECT_EQ(list.GetItem(1), &e[2]);
    EXPECT_EQ(list.GetLength(), 2);
}

TEST(OList, AddOListMovesTheOtherListsElementsInOrder) {
    int e[3] = {};
    CVKLOList a, b;
    a.AddLast(&e[0]);
    a.AddLast(&e[1]);
    b.AddLast(&e[2]);
    EXPECT_EQ(a.AddOList(nullptr), 0);
    EXPECT_EQ(a.AddOList(&b), 1);
    EXPECT_EQ(b.IsEmpty(), 1);
    ASSERT_EQ(a.GetLength(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.GetItem(i), &e[i]);
}

TEST(String, LengthCountsTheNul) {
    CVKLString never;
    EXPECT_EQ(never.IsEmpty(), 1);
    CVKLString empty;
    EXPECT_EQ(empty.Init(""), 1);
    EXPECT_EQ(empty.GetLength(), 1u);
    EXPECT_EQ(empty.IsEmpty(), 0);

    CVKLString text;
    text.Init("merchant");
    EXPECT_EQ(text.GetLength(), 9u);
    EXPECT_STREQ(static_cast<char*>(text), "merchant");
    CVKLString copy(text), other;
    other.Init("merchants");
    EXPECT_EQ(copy == text, 1);
    EXPECT_EQ(other == text, 0);
    copy = other;
    EXPECT_STREQ(static_cast<char*>(copy), "merchants");
}

}  // namespace
