#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "dialogs/customers.h"
#include "station_fixture.h"
#include "win32/durable_file.h"

namespace station::testing {
namespace {

using CustomerTest = StationTest;

CustomerRow Row(std::string id, std::string name, std::string account = {},
                std::string address = {}) {
    CustomerRow row;
    row[0] = std::move(id);
    row[1] = std::move(name);
    row[3] = std::move(account);
    row[6] = std::move(address);
    return row;
}

TEST_F(CustomerTest, AccountIsStoredScrambledAndFieldsAreCutAsTheFileCutsThem) {
    const std::string path = (dir / "customer.txt").string();
    CustomerList list;
    EXPECT_TRUE(list.Add(Row("C1", "Ann", "4000123412341234", "12 Main St, Apt 4")));
    EXPECT_TRUE(list.Add(Row("C,2\"x", "Bob", "12345")));
    EXPECT_TRUE(list.Add(Row("C3", "Cy", "40001234 1234")));
    EXPECT_FALSE(list.Add(Row("", "Nobody")));
    EXPECT_FALSE(list.Add(Row("C4", "")));
    EXPECT_EQ(2u, boxes.size());
    ASSERT_EQ(3u, list.rows.size());
    EXPECT_EQ("12 Main St", list.rows[0][6]);
    EXPECT_EQ("C,2", list.rows[1][0]) << "an ID keeps its comma and ends at a quote";
    ASSERT_TRUE(list.Save(path));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
              fs::status(path).permissions() & fs::perms::all);

    const std::string text = Read(path);
    std::string scrambled = "4321432143210004";  // reversed
    for (std::size_t i = 0; i < scrambled.size(); ++i)
        scrambled[i] = static_cast<char>(scrambled[i] + static_cast<int>(16 - i));
    EXPECT_NE(std::string::npos, text.find("\"" + scrambled + "\""));
    EXPECT_EQ(std::string::npos, text.find("4000123412341234"));
    EXPECT_NE(std::string::npos, text.find("\"12345\""));

    CustomerList again;
    again.Load(path);
    ASSERT_EQ(3u, again.rows.size());
    EXPECT_EQ("4000123412341234", again.rows[0][3]);
    EXPECT_EQ("", again.rows[1][3]) << "five characters are not a stored account";
    EXPECT_EQ("", again.rows[2][3]) << "a blank in the account: stored empty";
    EXPECT_EQ("Ann", again.rows[0][1]);
}

TEST_F(CustomerTest, FileLayoutAndReading) {
    const std::string path = (dir / "customer.txt").string();
    CustomerList list;
    list.rows.push_back({});
    ASSERT_TRUE(list.Save(path));
    EXPECT_EQ(43u, Read(path).size());
    EXPECT_EQ("\r\n", Read(path).substr(41));
    CustomerList read;
    read.Load(path);
    ASSERT_EQ(1u, read.rows.size());
    EXPECT_EQ(CustomerRow{}, read.rows[0]);

    // Lines ending in LF alone are read too.
    const std::string a = CustomerLine(Row("A1", "Ann"), true), b = CustomerLine(Row("B1", "Bob"), true);
    Write(path, a + "\n" + b + "\r\n");
    read.Load(path);
    ASSERT_EQ(2u, read.rows.size());
    EXPECT_EQ("B1", read.rows[1][0]);

    Write(path, std::string(20, 'x'));
    read.Load(path);
    EXPECT_TRUE(read.rows.empty());
    const fs::path missing = dir / "new" / "customer.txt";
    fs::create_directories(missing.parent_path());
    read.Load(missing.string());
    EXPECT_TRUE(fs::exists(missing)) << "opening creates the file";
}

TEST_F(CustomerTest, CloseDeleteAndAnInterruptedSave) {
    const std::string path = (dir / "customer.txt").string();
    CustomerList list;
    list.Add(Row("A1", "Ann"));
    list.Add(Row("B1", "Bob"));
    ASSERT_TRUE(list.Save(path));
    const std::string saved = Read(path);
    list.Delete(5);
    EXPECT_EQ(2u, list.rows.size());
    CustomerRow entry;
    EXPECT_FALSE(list.Copy(-1, entry));
    ASSERT_TRUE(list.Copy(1, entry));
    EXPECT_EQ("Bob", entry[1]);
    list.Delete(0);
    int answer = win32::kIdNo;
    win32::set_message_box_handler([&](const win32::MessageBoxRequest&) { return answer; });
    EXPECT_TRUE(list.Close(path));
    EXPECT_EQ(saved, Read(path)) << "No closes without saving";
    answer = win32::kIdCancel;
    EXPECT_FALSE(list.Close(path));
    EXPECT_FALSE(list.DeleteAll());
    answer = win32::kIdYes;
    EXPECT_TRUE(list.DeleteAll());
    EXPECT_TRUE(list.rows.empty());

    // A process killed after writing the work file and before the rename leaves the old file.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        win32::replace_file_durably_open(path, "partial", 0600, [](int) {
            raise(SIGKILL);
            return true;
        });
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(saved, Read(path));
    list.Add(Row("C1", "Cy"));
    EXPECT_TRUE(list.Save(path)) << "a left-over work file does not stop the next save";
    CustomerList read;
    read.Load(path);
    ASSERT_EQ(1u, read.rows.size());
    EXPECT_EQ("Cy", read.rows[0][1]);
}

}  // namespace
}  // namespace station::testing
