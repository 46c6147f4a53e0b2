#include "fixture.h"

namespace {

namespace fs = std::filesystem;

class StoreFilesTest : public StoreFixture {};

TEST_F(StoreFilesTest, PagesAndTemplatesAreStagedOnceAndRemovedWithTheStore) {
    const std::string main = main_dir_ + "\\";
    ASSERT_TRUE(storekeep::StageStoreFiles(main, "s1", true));
    for (const char* file : {"/htdocs/termint/s1/pay.html", "/htdocs/termint/s1/done.html",
                             "/template/termint/s1/Request/sale.tpl",
                             "/template/termint/s1/Response/sale.tpl"}) {
        EXPECT_TRUE(fs::is_regular_file(main_dir_ + file)) << file;
    }
    EXPECT_TRUE(boxes_.empty());

    // A new store whose folders are there already is refused; staging over a store is not.
    EXPECT_FALSE(storekeep::StageStoreFiles(main, "s1", true));
    EXPECT_EQ(boxes_, std::vector<std::string>{"Unable to create the directory\nSolution: Please "
                                               "make sure that you have sufficient permissions"});
    fs::permissions(main_dir_ + "/htdocs/termint/s1/pay.html", fs::perms::owner_read);
    std::ofstream(main_dir_ + "/ActivationPack/htdocs/Termint/pay.html") << "new page";
    EXPECT_TRUE(storekeep::StageStoreFiles(main, "s1", false));
    std::ifstream page(main_dir_ + "/htdocs/termint/s1/pay.html");
    std::string text;
    std::getline(page, text);
    EXPECT_EQ(text, "new page");

    EXPECT_TRUE(storekeep::DeleteStoreFiles(main, "s1"));
    EXPECT_FALSE(fs::exists(main_dir_ + "/htdocs/termint/s1"));
    EXPECT_FALSE(fs::exists(main_dir_ + "/template/termint/s1"));
    EXPECT_TRUE(fs::exists(main_dir_ + "/htdocs/termint"));
}

}  // namespace
