#include "sample_package.h"

#include <filesystem>
#include <fstream>

#include "archive_writer.h"

namespace setup_archive {

namespace {

constexpr unsigned kTime = 946771200;  // 2000-01-02

std::string Noise(std::size_t size, unsigned seed) {
    std::string out(size, '\0');
    for (char& c : out) c = char((seed = seed * 1103515245 + 12345) >> 16);
    return out;
}

const char kProfile[] =
    "[destinations]\n"
    "0=mtil|-1|\n"
    "1=cgi-bin|0|\n"
    "2=template|0|\n"
    "3=examples|0|\n"
    "[diskettes]\n"
    "1=mTIL Disk 1|\n"
    "2=mTIL Disk 2|\n"
    "[groups]\n"
    "Main=Program files|The program and its settings|1|1|1\n"
    "MSCSmain=Commerce server files|For a commerce server|0|1|1\n"
    "MSCSeg=Commerce server examples|Store examples|0|1|1\n"
    "PSmain=POS server files|CGI programs and templates|1|1|1\n"
    "PSeg=POS server examples|Store examples|0|1|1\n"
    "[Main]\n"
    "readme.htm=%README%|0|1|1|0|\n"
    "mtil.ini=%INI%|0|1|1|0|\n"
    "license.txt=%LICENSE%|0|1|1|-1|\n"
    "[MSCSmain]\n"
    "mscs.mf1=%MSCS%|1|1|2|0|\n"
    "[MSCSeg]\n"
    "[PSmain]\n"
    "ps.mf1=%PS%|1|3|1|0|\n"
    "[PSeg]\n"
    "eg.mf1=%EG%|1|1|-2|0|\n"
    "[targets]\n"
    "MTILCGI=0|0|0|mTIL CGI Gateway||cgi-bin|\n"
    "README.HTM=0|0|0|Read Me|||\n";

const char kLicense[] =
    "mTIL Merchant Software licence agreement.   \n"
    "\n"
    "You may install this software on the computers of your business.\t\n";

const char kReadme[] = "<html><body><h1>mTIL Merchant Software</h1></body></html>\n";
// The component server it names is not in the package: runs put the stand-in beside it.
const char kIni[] =
    "[mTIL]\nVersion=1.0\n[RegisterPSCOMObject]\ncgi-bin\\pscomgood.dll\n"
    "[InstantiateCOMObject]\nStoreMgr.StoreManager.1\n";

std::string Replace(std::string text, const std::string& key, std::size_t value) {
    const auto at = text.find(key);
    if (at != std::string::npos) text.replace(at, key.size(), std::to_string(value));
    return text;
}

bool WriteFile(const std::filesystem::path& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
    return bool(out);
}

std::vector<Entry> PsEntries() {
    std::vector<Entry> entries;
    Entry cgi;
    cgi.name = "mtilcgi";
    cgi.data = "#!/bin/sh\necho mTIL\n" + Noise(6000, 7);
    cgi.destination = 1;
    cgi.time = kTime;
    cgi.split_after = 1000;  // goes on in disk02
    entries.push_back(cgi);
    Entry messages;
    messages.name = "errmesg.txt";
    messages.data = "1 Success\n2 Failure\n";
    messages.destination = 1;
    messages.method = 2;
    messages.time = kTime + 60;
    entries.push_back(messages);
    Entry page;
    page.name = "order.htm";
    page.data = "<html>order</html>\n";
    page.destination = 2;
    page.time = kTime + 120;
    entries.push_back(page);
    return entries;
}

std::vector<Entry> EgEntries() {
    Entry e;
    e.name = "store.htm";
    e.data = "<html>example store</html>\n";
    e.destination = 3;
    e.time = kTime + 180;
    return {e};
}

std::vector<Entry> MscsEntries() {
    Entry e;
    e.name = "mscs.txt";
    e.data = "commerce server\n";
    e.destination = 0;
    e.time = kTime;
    return {e};
}

std::size_t Total(const std::vector<Entry>& entries) {
    std::size_t total = 0;
    for (const Entry& e : entries) total += e.data.size();
    return total;
}

}  // namespace

bool WriteSamplePackage(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path disk1 = fs::path(folder) / "disk01", disk2 = fs::path(folder) / "disk02";
    std::error_code ignored;
    fs::create_directories(disk1, ignored);
    fs::create_directories(disk2, ignored);
    std::string profile = kProfile;
    profile = Replace(profile, "%README%", sizeof kReadme - 1);
    profile = Replace(profile, "%INI%", sizeof kIni - 1);
    profile = Replace(profile, "%LICENSE%", sizeof kLicense - 1);
    profile = Replace(profile, "%MSCS%", Total(MscsEntries()));
    profile = Replace(profile, "%PS%", Total(PsEntries()));
    profile = Replace(profile, "%EG%", Total(EgEntries()));
    bool ok = WriteFile(disk1 / "setup.ini", profile) &&
              WriteFile(disk1 / "license.txt", kLicense) &&
              WriteFile(disk1 / "readme.htm", kReadme) && WriteFile(disk1 / "mtil.ini", kIni);
    ok =
        ok && WriteArchive({(disk1 / "ps.mf1").string(), (disk2 / "ps.mf2").string()}, PsEntries());
    ok = ok && WriteArchive({(disk2 / "eg.mf1").string()}, EgEntries());
    ok = ok && WriteArchive({(disk2 / "mscs.mf1").string()}, MscsEntries());
    for (const char* name : {"readme.htm", "mtil.ini"})
        fs::last_write_time(disk1 / name, fs::file_time_type::clock::now(), ignored);
    return ok;
}

std::vector<SampleFile> SampleInstalledFiles() {
    std::vector<SampleFile> files = {{"readme.htm", "", kReadme, 0}, {"mtil.ini", "", kIni, 0}};
    const char* folders[] = {"", "cgi-bin", "template", "examples"};
    for (const Entry& e : PsEntries())
        files.push_back({e.name, folders[e.destination], e.data, e.time});
    for (const Entry& e : EgEntries())
        files.push_back({e.name, folders[e.destination], e.data, e.time});
    return files;
}

}  // namespace setup_archive
