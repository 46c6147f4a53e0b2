// Dialog templates of a resource module, and the module found inside a library's bytes.
#include <gtest/gtest.h>

#include <string>

#include "win32/resource_module.h"

namespace {

using win32::DialogControl;
using win32::ResourceModule;

const char kModule[] =
    "DIALOG 7 120 60 8 \"MS Sans Serif\" \"Pick\"\n"
    "CONTROL 0 frame 4 4 112 30 \"Kind\"\n"
    "CONTROL 10 radio 8 12 50 10 \"One\" group\n"
    "CONTROL 11 radio 8 22 50 10 \"Two\" disabled\n"
    "CONTROL 1 button 60 40 50 14 \"OK\" group default\n"
    "END\n"
    "STRING 3 \"after\"\n";

TEST(ResourceDialog, TemplatesKeepTheirControlsAndMarks) {
    std::string error;
    const auto module = ResourceModule::parse(kModule, &error);
    ASSERT_NE(module, nullptr) << error;
    const win32::DialogTemplate* t = module->dialog(7);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->caption, "Pick");
    EXPECT_EQ(t->font, "MS Sans Serif");
    EXPECT_EQ(t->pointSize, 8);
    EXPECT_EQ(t->cx, 120);
    ASSERT_EQ(t->controls.size(), 4u);
    EXPECT_EQ(t->controls[1].kind, DialogControl::Kind::kRadio);
    EXPECT_TRUE(t->controls[1].groupStart);
    EXPECT_TRUE(t->controls[2].disabled);
    EXPECT_FALSE(t->controls[2].groupStart);
    EXPECT_TRUE(t->controls[3].isDefault);
    EXPECT_EQ(module->string(3), "after");
    EXPECT_EQ(module->dialog(8), nullptr);
}

TEST(ResourceDialog, MalformedTemplatesAreRefused) {
    const std::string open = "DIALOG 7 120 60 8 \"F\" \"C\"\n";
    for (const std::string& text :
         {open, open + "CONTROL 1 knob 0 0 1 1 \"x\"\nEND\n", open + "CONTROL 1 radio 0 0 1 1\nEND\n",
          open + "CONTROL 1 radio 0 0 1 1 \"x\" bold\nEND\n", open + "STRING 1 \"x\"\nEND\n",
          std::string("CONTROL 1 radio 0 0 1 1 \"x\"\n"), std::string("END\n"),
          open + "END\n" + open + "END\n", std::string("DIALOG 7 0 60 8 \"F\" \"C\"\nEND\n")}) {
        std::string error;
        EXPECT_EQ(ResourceModule::parse(text, &error), nullptr) << text;
        EXPECT_FALSE(error.empty());
    }
}

TEST(ResourceDialog, ALibraryCarriesItsModuleBetweenMarkers) {
    const std::string library = std::string("\x7f" "ELF\0\0binary", 11) + std::string(win32::kLibraryBegin) +
                                kModule + std::string(win32::kLibraryEnd) + std::string(40, '\0');
    std::string error;
    const auto module = ResourceModule::from_library(library, &error);
    ASSERT_NE(module, nullptr) << error;
    EXPECT_NE(module->dialog(7), nullptr);
    // Cut short anywhere inside the module, or without one: no module.
    const std::size_t end = library.find(win32::kLibraryEnd);
    for (std::size_t cut : {std::size_t(5), end - 10, end + 3}) {
        EXPECT_EQ(ResourceModule::from_library(library.substr(0, cut), &error), nullptr) << cut;
    }
}

}  // namespace
