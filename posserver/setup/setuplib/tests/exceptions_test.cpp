#include "exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>

namespace setup {
namespace {

struct TextCase {
    const char* name;
    std::unique_ptr<CXException> exception;
    const char* title;
    unsigned details_id;
};

TEST(SetupExceptions, EachClassFindsItsTextsThenItsBasesByCause) {
    TextCase cases[] = {
        {"file cause 6", std::make_unique<CXFileException>(6), "Invalid file.", 24581},
        {"file cause 0", std::make_unique<CXFileException>(0), "File Error.", 24581},
        {"file cause 1", std::make_unique<CXFileException>(1), "File Error.", 24581},
        {"file cause 13", std::make_unique<CXFileException>(13), "Disk full", 24610},
        {"zlib cause 2", std::make_unique<CZLibException>(2),
         "Archive file damaged (stream error).", 27659},
        {"multi-file cause 0", std::make_unique<CMultiFileException>(0), "An unkown error occured.",
         24577},
        {"multi-file cause 6", std::make_unique<CMultiFileException>(6), "An unkown error occured.",
         24577},
        {"multi-file cause 4", std::make_unique<CMultiFileException>(4),
         "Archive file damaged (corrupt table).", 27655},
        {"user", std::make_unique<CXUserException>(), "Operation cancelled.", 24587},
    };
    for (const auto& c : cases) {
        const ErrorTexts texts = c.exception->LoadErrorTexts();
        EXPECT_EQ(texts.title, c.title) << c.name;
        EXPECT_EQ(texts.details, LoadString(c.details_id)) << c.name;
        EXPECT_FALSE(texts.details.empty()) << c.name;
        EXPECT_EQ(texts.help_id, 0u) << c.name;
    }
}

TEST(SetupExceptions, ThrownObjectsTranslateIntoLibraryExceptions) {
    auto translate = [](auto thrown) {
        return TranslateException(std::make_exception_ptr(thrown));
    };
    EXPECT_STREQ(translate(std::bad_alloc())->ClassName(), "CXMemoryException");
    const auto missing = translate(std::filesystem::filesystem_error(
        "x", "/nowhere", std::make_error_code(std::errc::no_such_file_or_directory)));
    EXPECT_STREQ(missing->ClassName(), "CXFileException");
    EXPECT_EQ(missing->Cause(), CXFileException::fileNotFound);
    const auto other = translate(42);
    EXPECT_STREQ(other->ClassName(), "CXException");
    EXPECT_EQ(other->Cause(), 1);
    EXPECT_EQ(other->LoadErrorTexts().title, "An unkown error occured.");
    EXPECT_EQ(translate(CZLibException(3))->Cause(), 3);
}

ErrorReport g_shown;
bool g_answer = false;

TEST(SetupExceptions, TheDialogShowsTheMessageTextsAndErrorLineAndAnswersTheChoice) {
    SetErrorDialogHandler([](const ErrorReport& report) {
        g_shown = report;
        return g_answer;
    });
    const auto missing = std::make_exception_ptr(CXFileException(CXFileException::fileNotFound));
    g_answer = true;
    EXPECT_TRUE(AskContinueAfterError(17, missing, "disk1.mf1"));
    EXPECT_EQ(g_shown.message, "Cannot install files from 'disk1.mf1':");
    EXPECT_EQ(g_shown.title, "File not found.");
    EXPECT_EQ(g_shown.error_info, "17.2 (CXFileException)");
    EXPECT_TRUE(g_shown.continue_choice);

    ShowError(9, std::make_exception_ptr(CMultiFileException(5)));
    EXPECT_EQ(g_shown.message, "Setup cannot continue");
    EXPECT_EQ(g_shown.title, "Archive file damaged (CRC Mismatch)");
    EXPECT_FALSE(g_shown.continue_choice);
    SetErrorDialogHandler(nullptr);
}

TEST(SetupExceptions, MoreTwiceRestoresTheCollapsedDialogAndCaption) {
    ExpandState more;
    more.Toggle();
    EXPECT_TRUE(more.Expanded());
    EXPECT_EQ(more.Caption(), "&More<<");
    more.Toggle();
    EXPECT_FALSE(more.Expanded());
    EXPECT_EQ(more.Caption(), "&More>>");
}

}  // namespace
}  // namespace setup
