#pragma once
// Other programs: started with an argument vector (never through a shell) and waited for.
#include <string>
#include <vector>

namespace win32 {

// A program named with its Windows extension ("ZQSETUP.EXE") is installed here without it: the
// path as given when that file exists, else the path less ".EXE" (any case).
std::string program_file(const std::string& program);

// Runs the program (a path, through program_file, or a name looked up on PATH) with the
// arguments (argument 0 included) in the working directory (empty: the current one) and waits for it to end. The
// result is the program's 8-bit exit status; 128 + the signal number when a signal ended it;
// -1 when it could not be started.
int run_and_wait(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& working_directory = {});

// As run_and_wait, with `input` written to the program's standard input, which then ends: the
// way a secret reaches a program without showing in the process list. No descriptor past the
// standard three reaches it.
int run_with_input(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& input, const std::string& working_directory = {});

// Starts the program (a path) with the arguments in a session of its own and does not wait for
// it. It gets only standard input, output and error: no other descriptor of this process (a
// listening socket among them) reaches it. True when it started; a started program that ended
// is reaped at the next start.
bool start_detached(const std::string& program, const std::vector<std::string>& arguments);

// Opens a document with the desktop's handler for it, as the shell's "open" verb does: the
// opener command (setting ZOV_SHELL_OPEN, default "xdg-open") gets the document's path. True
// when the opener ran and reported success.
bool shell_open(const std::string& document, const std::string& working_directory = {});

}  // namespace win32
