#pragma once
// A stand-in for the outside card authorizer: it takes each request file (.aut) from the
// transaction directory and answers it with an answer file (.rsp) of the same number.
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_authorizer {

struct Request {
    std::string name;    // the file's name, as 00000123.aut
    std::string record;  // its contents
    mode_t mode = 0;     // its permission bits
};

class Authorizer {
  public:
    explicit Authorizer(std::string directory) : directory_(std::move(directory)) {}

    // How the next requests are answered: approval with the text (code 00), refusal with code 05
    // and the reason, or the answer file's whole contents as given.
    void Approve(std::string text) { answer_ = Answer("00", text); }
    void Refuse(std::string reason) { answer_ = Answer("05", reason); }
    void AnswerRaw(std::string contents) { answer_ = std::move(contents); }
    // Requests are taken but left unanswered.
    void Silent() { silent_ = true; }

    // Answers every request waiting now; the number answered.
    int AnswerPending();
    const std::vector<Request>& requests() const { return requests_; }

    // An answer file: the sequence and thirteen empty fields, then code, "/" and text.
    static std::string Answer(const std::string& code, const std::string& text);

  private:
    std::string directory_;
    std::string answer_ = Answer("00", "0000000000000000");
    bool silent_ = false;
    std::vector<Request> requests_;
};

}  // namespace testing_authorizer
