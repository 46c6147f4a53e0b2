// A CGI program for the tests: answers with the request's "b", or 500 when the request cannot
// be read.
#include "cgilink.h"

int main() {
    CCGILINK link;
    if (!link.Init()) {
        link.SetResultCode(HTTP_ERROR);
        link << "unreadable request";
        return 0;
    }
    link << link.LookUp("b");
    return 0;
}
