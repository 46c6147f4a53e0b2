#pragma once
// The sample package of the POS server's installer, as two diskette folders: disk01 holds the
// packing list setup.ini, license.txt, readme.htm, mtil.ini and the first volume of the main
// archive, which goes on in disk02 beside the examples' archive.
#include <string>
#include <vector>

namespace setup_archive {

struct SampleFile {
    std::string name;    // as installed
    std::string folder;  // below the main folder ("" for the main folder itself)
    std::string data;
    unsigned time;
};

// Writes the package below folder (disk01/, disk02/); false when a file cannot be written.
bool WriteSamplePackage(const std::string& folder);
// The files a typical installation of it puts below the main folder.
std::vector<SampleFile> SampleInstalledFiles();

}  // namespace setup_archive
