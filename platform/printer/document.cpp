#include "document.h"

#include <mutex>

#include "printer.h"

namespace printer {
namespace {

std::mutex g_mutex;
std::map<std::string, PageSettings> g_settings;
bool g_recording = false;
std::vector<RecordedDocument> g_recorded;

}  // namespace

PageSettings page_settings(const std::string& printer_name) {
    std::lock_guard lock(g_mutex);
    const auto it = g_settings.find(printer_name);
    return it == g_settings.end() ? PageSettings{} : it->second;
}

void set_page_settings(const std::string& printer_name, PageSettings settings) {
    std::lock_guard lock(g_mutex);
    g_settings[printer_name] = settings;
}

void record_documents(bool on) {
    std::lock_guard lock(g_mutex);
    g_recording = on;
}

std::vector<RecordedDocument> recorded_documents() {
    std::lock_guard lock(g_mutex);
    return g_recorded;
}

void clear_recorded_documents() {
    std::lock_guard lock(g_mutex);
    g_recorded.clear();
}

Document::Document(std::string printer_name)
    : printer_name_(std::move(printer_name)), settings_(page_settings(printer_name_)) {
    if (settings_.lines_per_page < 1) settings_.lines_per_page = 1;
    if (settings_.top_offset < 0 || settings_.top_offset >= settings_.lines_per_page)
        settings_.top_offset = 0;
}

Document::~Document() = default;

std::unique_ptr<Document> Document::open(const std::string& printer_name) {
    if (printer_name.empty()) return nullptr;
    bool recording = false;
    {
        std::lock_guard lock(g_mutex);
        recording = g_recording;
    }
    if (recording) return std::unique_ptr<Document>(new Document(printer_name));
    // A queue name is checked now; a file must be writable now, not only when the job ends.
    if (auto queue = spooler_queue(printer_name)) {
        if (!open_spooler(*queue)) return nullptr;
    } else if (!open_file(printer_name)) {
        return nullptr;
    }
    return std::unique_ptr<Document>(new Document(printer_name));
}

bool Document::start(const std::string& name) {
    if (started_ || done_) return false;
    started_ = true;
    name_ = name;
    return true;
}

bool Document::start_page() {
    if (!started_ || done_ || in_page_) return false;
    in_page_ = true;
    pages_.emplace_back();
    return true;
}

void Document::text_at(int row, std::string_view text) {
    if (!in_page_ || row < 0 || row >= settings_.lines_per_page - settings_.top_offset) return;
    pages_.back()[row] = std::string(text);
}

bool Document::end_page() {
    if (!in_page_) return false;
    in_page_ = false;
    return true;
}

void Document::abort() {
    done_ = true;
    in_page_ = false;
    pages_.clear();
}

bool Document::end() {
    if (!started_ || done_) return false;
    in_page_ = false;
    done_ = true;
    {
        std::lock_guard lock(g_mutex);
        if (g_recording) {
            RecordedDocument doc{printer_name_, name_, {}};
            for (const auto& page : pages_) {
                std::vector<std::string> rows;
                if (!page.empty()) rows.resize(static_cast<std::size_t>(page.rbegin()->first) + 1);
                for (const auto& [row, text] : page) rows[static_cast<std::size_t>(row)] = text;
                doc.pages.push_back(std::move(rows));
            }
            g_recorded.push_back(std::move(doc));
            return true;
        }
    }
    std::string bytes;
    for (const auto& page : pages_) {
        for (int i = 0; i < settings_.top_offset; ++i) bytes += "\r\n";
        int next = 0;
        for (const auto& [row, text] : page) {
            for (; next < row; ++next) bytes += "\r\n";
            bytes += text;
            bytes += "\r\n";
            next = row + 1;
        }
        bytes += '\f';
    }
    std::unique_ptr<Sink> sink;
    if (auto queue = spooler_queue(printer_name_))
        sink = open_spooler(*queue, name_);
    else
        sink = open_file(printer_name_);
    if (!sink) return false;
    const bool written = sink->write(bytes);
    return sink->close() && written;
}

}  // namespace printer
