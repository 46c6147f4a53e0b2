// The built kvDialog library as the installer reads it: its two templates from the file's
// bytes, none that it lacks, and none from a copy cut short.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "win32/resource_module.h"

namespace {

using Kind = win32::DialogControl::Kind;

std::string Bytes() {
    std::ifstream in(KV_DIALOG_LIBRARY, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

const win32::DialogControl* Find(const win32::DialogTemplate& t, unsigned id) {
    for (const auto& c : t.controls)
        if (c.id == id) return &c;
    return nullptr;
}

TEST(KvDialog, ServicesTemplate) {
    std::string error;
    const auto module = win32::ResourceModule::read_library(KV_DIALOG_LIBRARY, &error);
    ASSERT_NE(module, nullptr) << error;
    const win32::DialogTemplate* t = module->dialog(102);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->caption, "Services");
    EXPECT_EQ(t->cx, 285);
    EXPECT_EQ(t->cy, 246);
    EXPECT_EQ(t->font, "MS Sans Serif");
    EXPECT_EQ(t->pointSize, 8);
    // Eighteen radios from 1007, one group: only the first starts it, and the control after
    // the last starts the next.
    std::size_t first = 0;
    while (t->controls[first].id != 1007) ++first;
    for (std::size_t i = first; i < first + 18; ++i) {
        EXPECT_EQ(t->controls[i].kind, Kind::kRadio) << i;
        EXPECT_EQ(t->controls[i].groupStart, i == first) << i;
    }
    EXPECT_TRUE(t->controls[first + 18].groupStart);
    EXPECT_EQ(t->controls[first + 17].id, 1023u);
    EXPECT_EQ(Find(*t, 1026)->text, "NCP");
    for (unsigned id : {1026u, 1022u, 1029u, 1011u, 1025u}) EXPECT_TRUE(Find(*t, id)->disabled) << id;
    for (unsigned id : {1011u, 1025u}) EXPECT_EQ(Find(*t, id)->kind, Kind::kCheck) << id;
    EXPECT_FALSE(Find(*t, 1024)->disabled);
    EXPECT_TRUE(Find(*t, 1)->isDefault);
    EXPECT_EQ(Find(*t, 1)->text, "&Next >");

    const win32::DialogTemplate* toolkit = module->dialog(104);
    ASSERT_NE(toolkit, nullptr);
    EXPECT_EQ(toolkit->caption, "Orlenta MSMerchant Toolkit Parameters");
    EXPECT_EQ(toolkit->cx, 240);
    EXPECT_EQ(toolkit->cy, 183);
    EXPECT_EQ(Find(*toolkit, 1018)->kind, Kind::kEdit);
    EXPECT_TRUE(Find(*toolkit, 1015)->groupStart);
    EXPECT_EQ(module->dialog(103), nullptr);
}

TEST(KvDialog, ACopyCutShortGivesNoTemplate) {
    const std::string bytes = Bytes();
    const std::size_t end = bytes.find(win32::kLibraryEnd);
    ASSERT_NE(end, std::string::npos);
    std::string error;
    EXPECT_EQ(win32::ResourceModule::from_library(bytes.substr(0, end), &error), nullptr);
    EXPECT_EQ(win32::ResourceModule::from_library(bytes.substr(0, bytes.size() / 4), &error),
              nullptr);
}

}  // namespace
