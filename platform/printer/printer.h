#pragma once
// Where printed text goes: a file, or a job of the system's print spooler. A printer name from a
// setting is either a spooler name (see spooler_queue) or a file name.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace printer {

// Text on its way to a printer. Writes are taken in order; close ends the output and tells
// whether it arrived. Not copyable.
class Sink {
  public:
    Sink() = default;
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    virtual ~Sink() = default;

    // False when the bytes could not be taken.
    virtual bool write(std::string_view bytes) = 0;
    // False when the output failed; later calls return true and do nothing.
    virtual bool close() = 0;
};

// The queue that a printer name sends its text to: "PRN" and "LPT1" to "LPT9" (any case, with
// or without a trailing colon) name the default queue (an empty text), "LP:" followed by a queue
// name that queue. Every other name is a file: nullopt.
std::optional<std::string> spooler_queue(std::string_view printer_name);

// Appends to the file (created owner-only when missing: receipts go there); nullptr when it
// cannot be opened.
std::unique_ptr<Sink> open_file(const std::string& path);

// One spooler job. The text is kept in a private work file and handed to the spooler program on
// close (run with an argument vector, never through a shell; its output is discarded and its exit
// status decides the result); the work file is removed afterwards, also when the sink is
// destroyed without close. An empty queue is the spooler's default. nullptr when the queue name
// is not a plain name (letters, digits and "_-.@/", not starting with "-") or no work file can be
// made. A title names the job ("-t" title).
std::unique_ptr<Sink> open_spooler(const std::string& queue, const std::string& title = {});

// Opens what the printer name names: a spooler job (titled, when a title is given) or a file.
std::unique_ptr<Sink> open_printer(const std::string& printer_name, const std::string& title = {});

// The spooler program and its first arguments, {"lp"} by default (found on PATH). The job adds
// "-d<queue>" for a named queue and the work file's path. Tests point it at a stand-in.
void set_spooler_command(std::vector<std::string> command);
std::vector<std::string> spooler_command();

// The spooler's queues, as its queue lister prints them one name a line ({"lpstat", "-e"} by
// default; run with an argument vector, its errors discarded). Names that are not plain (see
// open_spooler) are left out; an empty list when the lister fails or prints nothing. Tests point
// the lister at a stand-in.
std::vector<std::string> spooler_queues();
void set_queue_list_command(std::vector<std::string> command);

}  // namespace printer
