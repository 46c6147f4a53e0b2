#pragma once
// The texts of Windows Sockets errors, as both programs show or log them.
#include <string>

namespace orlen {

// "Network error %d: " and the error's text; "Not a WinSock error" alone for a number outside
// the table. Error 0 takes the thread's last socket error; when that is 0 too the text is empty.
std::string SocketErrorText(int error);

}  // namespace orlen
