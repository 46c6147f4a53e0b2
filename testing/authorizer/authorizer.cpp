#include "authorizer/authorizer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace testing_authorizer {

std::string Authorizer::Answer(const std::string& code, const std::string& text) {
    return "0001" + std::string(13, '/') + "/" + code + "/" + text;
}

int Authorizer::AnswerPending() {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(directory_.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".aut") names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    int answered = 0;
    for (const auto& name : names) {
        const std::string path = directory_ + "/" + name;
        Request request{name, {}, 0};
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) request.mode = st.st_mode & 07777;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        request.record = body.str();
        ::unlink(path.c_str());
        requests_.push_back(std::move(request));
        if (silent_) continue;
        const std::string answer = directory_ + "/" + name.substr(0, name.size() - 4) + ".rsp";
        const std::string partial = answer + ".new";
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out << answer_;
        }
        ::rename(partial.c_str(), answer.c_str());
        ++answered;
    }
    return answered;
}

}  // namespace testing_authorizer
