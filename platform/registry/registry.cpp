#include "registry.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <atomic>
#include <mutex>

namespace registry {
namespace {

constexpr int kBusyWaitMs = 60000;

std::mutex g_mutex;
std::string g_root;
std::vector<std::string> g_refused[2];
std::atomic<bool> g_any_refused{false};
// Hives this thread holds a Batch on: their transaction outlives each call's Database.
thread_local bool t_batch[2] = {false, false};

// A thread keeps its connection to each hive file open between calls: opening one costs far more
// than the read it serves. SQLite still sees another process's writes at every call's own
// statement; a file replaced or removed since (found by its inode) is opened anew.
class Database {
  public:
    Database(Hive hive, bool create) : batch_(&t_batch[hive == Hive::LocalMachine]) {
        const std::string path = hive_file(hive);
        Cache& cache = thread_cache();
        for (auto it = cache.open.begin(); it != cache.open.end(); ++it) {
            Open& o = **it;
            if (o.path != path) continue;
            struct stat st {};
            if (::stat(path.c_str(), &st) == 0 && st.st_dev == o.dev && st.st_ino == o.ino) {
                db_ = o.db;
                open_ = &o;
                return;
            }
            cache.open.erase(it);
            break;
        }
        if (create) make_folders(path.substr(0, path.rfind('/')));
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            close();
            return;
        }
        ::chmod(path.c_str(), 0600);
        // Writers queue for the hive's one lock, and the library's polling wait keeps no turns:
        // with dozens of store programs writing at once a writer may lose for seconds on end.
        // The lock dies with its holder, so a long wait only ever waits on live work.
        sqlite3_busy_timeout(db_, kBusyWaitMs);
        if (sqlite3_exec(db_,
                         "CREATE TABLE IF NOT EXISTS value_entry("
                         " key TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE,"
                         " kind INTEGER NOT NULL, data BLOB, PRIMARY KEY(key, name));"
                         "CREATE TABLE IF NOT EXISTS key_entry("
                         " key TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, class TEXT NOT NULL)",
                         nullptr, nullptr, nullptr) != SQLITE_OK) {
            close();
            return;
        }
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            close();
            return;
        }
        cache.open.push_back(std::make_unique<Open>(path, st.st_dev, st.st_ino, db_));
        open_ = cache.open.back().get();
    }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    // A transaction a failed COMMIT left open would hold the hive's lock for good.
    ~Database() {
        if (db_ && !*batch_ && !sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    sqlite3* get() const { return db_; }
    // The connection's own prepared form of a statement the hot paths run again and again; none
    // when the connection is not kept.
    sqlite3_stmt* prepared(const char* sql) {
        if (!open_) return nullptr;
        for (const auto& [text, st] : open_->statements)
            if (text == sql) return st;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            return nullptr;
        open_->statements.emplace_back(sql, st);
        return st;
    }

  private:
    struct Open {
        Open(std::string p, dev_t d, ino_t i, sqlite3* c)
            : path(std::move(p)), dev(d), ino(i), db(c) {}
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;
        ~Open() {
            for (const auto& [text, st] : statements) sqlite3_finalize(st);
            sqlite3_close(db);
        }
        std::string path;
        dev_t dev;
        ino_t ino;
        sqlite3* db;
        std::vector<std::pair<const char*, sqlite3_stmt*>> statements;  // by their literal
    };
    struct Cache {
        std::vector<std::unique_ptr<Open>> open;
    };
    static Cache& thread_cache() {
        thread_local Cache cache;
        return cache;
    }
    static void make_folders(const std::string& dir) {
        for (std::size_t at = 1; at <= dir.size(); ++at)
            if (at == dir.size() || dir[at] == '/') ::mkdir(dir.substr(0, at).c_str(), 0700);
    }
    void close() {
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
    }
    sqlite3* db_ = nullptr;
    Open* open_ = nullptr;
    const bool* batch_;
};

class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        if (db) sqlite3_prepare_v2(db, sql, -1, &st_, nullptr);
    }
    // The connection's kept form when it has one; `sql` must be a literal.
    Statement(Database& db, const char* sql) : st_(db.prepared(sql)) {
        kept_ = st_ != nullptr;
        if (!kept_ && db.get()) sqlite3_prepare_v2(db.get(), sql, -1, &st_, nullptr);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() {
        if (!kept_) {
            sqlite3_finalize(st_);
            return;
        }
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }

    bool ok() const { return st_ != nullptr; }
    void bind(int index, std::string_view text) {
        // An empty view may hold no pointer, which would bind NULL.
        sqlite3_bind_text(st_, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    void bind(int index, std::int64_t value) { sqlite3_bind_int64(st_, index, value); }
    void bind_blob(int index, std::span<const std::uint8_t> bytes) {
        sqlite3_bind_blob(st_, index, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
    }
    int step() { return sqlite3_step(st_); }
    sqlite3_stmt* get() const { return st_; }

  private:
    sqlite3_stmt* st_ = nullptr;
    bool kept_ = false;
};

// Stored kinds, as the registry's own value types.
constexpr std::int64_t kText = 1, kBinary = 3, kNumber = 4;

// Key paths compare as Windows compares them: without regard to case and to a separator at
// either end.
std::string clean_key(std::string_view key) {
    std::string k(key);
    while (!k.empty() && k.front() == '\\') k.erase(0, 1);
    while (!k.empty() && k.back() == '\\') k.pop_back();
    return k;
}

std::string lower(std::string t);

bool refused(Hive hive, std::string_view key) {
    if (!g_any_refused.load(std::memory_order_relaxed)) return false;
    const std::string k = lower(clean_key(key));
    std::lock_guard lock(g_mutex);
    for (const std::string& r : g_refused[hive == Hive::LocalMachine]) {
        if (k == r || (k.size() > r.size() && k.compare(0, r.size(), r) == 0 && k[r.size()] == '\\'))
            return true;
    }
    return false;
}

bool write_value(Hive hive, std::string_view key, std::string_view name, std::int64_t kind,
                 const std::string& text, std::int64_t number) {
    if (refused(hive, key)) return false;
    Database db(hive, true);
    Statement st(db,
                 "INSERT INTO value_entry(key, name, kind, data) VALUES(?1, ?2, ?3, ?4)"
                 " ON CONFLICT(key, name) DO UPDATE SET kind = ?3, data = ?4");
    if (!st.ok()) return false;
    st.bind(1, clean_key(key));
    st.bind(2, name);
    st.bind(3, kind);
    if (kind == kNumber)
        st.bind(4, number);
    else if (kind == kBinary)
        st.bind_blob(4, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    else
        st.bind(4, std::string_view(text));
    return st.step() == SQLITE_DONE;
}

struct Found {
    std::int64_t kind;
    std::string text;
    std::int64_t number;
};

std::optional<Found> find_value(Hive hive, std::string_view key, std::string_view name) {
    if (refused(hive, key)) return std::nullopt;
    Database db(hive, false);
    Statement st(db, "SELECT kind, data FROM value_entry WHERE key = ?1 AND name = ?2");
    if (!st.ok()) return std::nullopt;
    st.bind(1, clean_key(key));
    st.bind(2, name);
    if (st.step() != SQLITE_ROW) return std::nullopt;
    Found f{sqlite3_column_int64(st.get(), 0), {}, sqlite3_column_int64(st.get(), 1)};
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st.get(), 1));
    if (bytes) f.text.assign(bytes, static_cast<std::size_t>(sqlite3_column_bytes(st.get(), 1)));
    return f;
}

bool exec(sqlite3* db, const char* sql) {
    return db && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A change of several statements: its own transaction, or within a Batch a savepoint, so that
// its failure undoes only itself and its success waits for the batch.
bool begin_change(Hive hive, sqlite3* db) {
    return exec(db, t_batch[hive == Hive::LocalMachine] ? "SAVEPOINT change" : "BEGIN IMMEDIATE");
}
bool end_change(Hive hive, sqlite3* db, bool ok) {
    if (!t_batch[hive == Hive::LocalMachine]) return exec(db, ok ? "COMMIT" : "ROLLBACK") && ok;
    if (!ok) exec(db, "ROLLBACK TO change");
    return exec(db, "RELEASE change") && ok;
}

// Whether any key lies below `clean`, created or holding a value.
bool has_subkeys(sqlite3* db, const std::string& clean) {
    const std::string prefix = clean.empty() ? std::string() : clean + "\\";
    Statement st(db,
                 "SELECT 1 FROM value_entry WHERE length(key) > ?2"
                 " AND substr(key, 1, ?2) = ?1 COLLATE NOCASE UNION ALL"
                 " SELECT 1 FROM key_entry WHERE length(key) > ?2"
                 " AND substr(key, 1, ?2) = ?1 COLLATE NOCASE LIMIT 1");
    if (!st.ok()) return false;
    st.bind(1, std::string_view(prefix));
    st.bind(2, static_cast<std::int64_t>(prefix.size()));
    return st.step() == SQLITE_ROW;
}

bool exists(sqlite3* db, const std::string& clean) {
    if (!db) return false;
    if (clean.empty()) return true;
    Statement st(db,
                 "SELECT 1 FROM key_entry WHERE key = ?1 UNION ALL"
                 " SELECT 1 FROM value_entry WHERE key = ?1 LIMIT 1");
    if (!st.ok()) return false;
    st.bind(1, std::string_view(clean));
    return st.step() == SQLITE_ROW || has_subkeys(db, clean);
}

std::string lower(std::string t) {
    for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

}  // namespace

Batch::Batch(Hive hive) : hive_(hive) {
    bool& held = t_batch[hive == Hive::LocalMachine];
    if (held) return;
    Database db(hive, true);
    // IMMEDIATE: a second writer waits here rather than failing at its first write.
    open_ = exec(db.get(), "BEGIN IMMEDIATE");
    held = open_;
}

bool Batch::commit() {
    if (!open_) return false;
    open_ = false;
    t_batch[hive_ == Hive::LocalMachine] = false;
    Database db(hive_, false);
    if (exec(db.get(), "COMMIT")) return true;
    exec(db.get(), "ROLLBACK");
    return false;
}

Batch::~Batch() { commit(); }

std::string root() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_root.empty()) return g_root;
    }
    if (const char* r = std::getenv("ZOV_REGISTRY_ROOT"); r && *r) return r;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return std::string(x) + "/zov-registry";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/zov-registry";
}

void set_refused_keys(Hive hive, std::vector<std::string> keys) {
    for (auto& k : keys) k = lower(clean_key(k));
    std::lock_guard lock(g_mutex);
    g_refused[hive == Hive::LocalMachine] = std::move(keys);
    g_any_refused = !g_refused[0].empty() || !g_refused[1].empty();
}

void set_root(std::string path) {
    std::lock_guard lock(g_mutex);
    g_root = std::move(path);
}

std::string hive_file(Hive hive) {
    return root() + (hive == Hive::CurrentUser ? "/current-user.db" : "/local-machine.db");
}

std::optional<std::string> read_string(Hive hive, std::string_view key, std::string_view name) {
    auto f = find_value(hive, key, name);
    if (!f) return std::nullopt;
    if (f->kind == kNumber) return std::to_string(f->number);
    return f->text;
}

std::optional<std::int64_t> read_integer(Hive hive, std::string_view key, std::string_view name) {
    auto f = find_value(hive, key, name);
    if (!f || f->kind != kNumber) return std::nullopt;
    return f->number;
}

bool write_string(Hive hive, std::string_view key, std::string_view name, std::string_view value) {
    return write_value(hive, key, name, kText, std::string(value), 0);
}

bool write_integer(Hive hive, std::string_view key, std::string_view name, std::int64_t value) {
    return write_value(hive, key, name, kNumber, {}, value);
}

std::vector<std::string> subkeys(Hive hive, std::string_view key) {
    std::vector<std::string> names;
    if (refused(hive, key)) return names;
    Database db(hive, false);
    const std::string clean = clean_key(key);
    const std::string prefix = clean.empty() ? std::string() : clean + "\\";
    Statement st(db,
                 "SELECT key FROM value_entry WHERE length(key) > ?2"
                 " AND substr(key, 1, ?2) = ?1 COLLATE NOCASE UNION"
                 " SELECT key FROM key_entry WHERE length(key) > ?2"
                 " AND substr(key, 1, ?2) = ?1 COLLATE NOCASE");
    if (!st.ok()) return names;
    st.bind(1, std::string_view(prefix));
    st.bind(2, static_cast<std::int64_t>(prefix.size()));
    while (st.step() == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        if (!text) continue;
        std::string rest = std::string(text).substr(prefix.size());
        rest = rest.substr(0, rest.find('\\'));
        const bool known = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return lower(n) == lower(rest);
        });
        if (!rest.empty() && !known) names.push_back(rest);
    }
    std::sort(names.begin(), names.end(),
              [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
    return names;
}

bool delete_value(Hive hive, std::string_view key, std::string_view name) {
    if (refused(hive, key)) return false;
    Database db(hive, false);
    if (!db.get()) return true;
    Statement st(db.get(), "DELETE FROM value_entry WHERE key = ?1 AND name = ?2");
    if (!st.ok()) return false;
    st.bind(1, clean_key(key));
    st.bind(2, name);
    return st.step() == SQLITE_DONE;
}

std::optional<Value> read_value(Hive hive, std::string_view key, std::string_view name,
                                std::size_t max_size) {
    auto f = find_value(hive, key, name);
    if (!f) return std::nullopt;
    Value v{Type::Binary, {}};
    if (f->kind == kNumber) {
        const bool wide = f->number < std::numeric_limits<std::int32_t>::min() ||
                          f->number > std::numeric_limits<std::uint32_t>::max();
        v.type = wide ? Type::QWord : Type::DWord;
        const auto n = static_cast<std::uint64_t>(f->number);
        for (int i = 0; i < (wide ? 8 : 4); ++i)
            v.bytes.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    } else {
        v.bytes.assign(f->text.begin(), f->text.end());
        if (f->kind != kBinary) {
            v.type = Type::String;
            v.bytes.push_back(0);
        }
    }
    if (v.bytes.size() > max_size) return std::nullopt;
    return v;
}

bool write_binary(Hive hive, std::string_view key, std::string_view name,
                  std::span<const std::uint8_t> bytes) {
    return write_value(hive, key, name, kBinary, std::string(bytes.begin(), bytes.end()), 0);
}

std::vector<std::string> value_names(Hive hive, std::string_view key) {
    std::vector<std::string> names;
    if (refused(hive, key)) return names;
    Database db(hive, false);
    Statement st(db.get(), "SELECT name FROM value_entry WHERE key = ?1 ORDER BY name");
    if (!st.ok()) return names;
    st.bind(1, clean_key(key));
    while (st.step() == SQLITE_ROW)
        if (const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)))
            names.emplace_back(t);
    return names;
}

bool create_key(Hive hive, std::string_view key, std::string_view key_class) {
    if (refused(hive, key)) return false;
    const std::string clean = clean_key(key);
    Database db(hive, true);
    if (!begin_change(hive, db.get())) return false;
    bool ok = true;
    for (std::size_t at = 0; ok && at <= clean.size() && !clean.empty(); ++at) {
        if (at != clean.size() && clean[at] != '\\') continue;
        const std::string part = clean.substr(0, at);
        const bool own = at == clean.size() && !exists(db.get(), part);
        Statement st(db.get(), "INSERT OR IGNORE INTO key_entry(key, class) VALUES(?1, ?2)");
        ok = st.ok();
        if (!ok) break;
        st.bind(1, std::string_view(part));
        st.bind(2, own ? key_class : std::string_view());
        ok = st.step() == SQLITE_DONE;
    }
    return end_change(hive, db.get(), ok);
}

bool key_exists(Hive hive, std::string_view key) {
    if (refused(hive, key)) return false;
    Database db(hive, false);
    return exists(db.get(), clean_key(key));
}

std::optional<std::string> key_class(Hive hive, std::string_view key) {
    if (refused(hive, key)) return std::nullopt;
    Database db(hive, false);
    const std::string clean = clean_key(key);
    if (!exists(db.get(), clean)) return std::nullopt;
    Statement st(db.get(), "SELECT class FROM key_entry WHERE key = ?1");
    if (!st.ok()) return std::string();
    st.bind(1, std::string_view(clean));
    if (st.step() != SQLITE_ROW) return std::string();
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    return std::string(t ? t : "");
}

bool delete_key(Hive hive, std::string_view key) {
    if (refused(hive, key)) return false;
    const std::string clean = clean_key(key);
    Database db(hive, false);
    if (clean.empty() || !begin_change(hive, db.get())) return false;
    bool ok = exists(db.get(), clean) && !has_subkeys(db.get(), clean);
    for (const char* sql :
         {"DELETE FROM value_entry WHERE key = ?1", "DELETE FROM key_entry WHERE key = ?1"}) {
        if (!ok) break;
        Statement st(db.get(), sql);
        ok = st.ok();
        if (!ok) break;
        st.bind(1, std::string_view(clean));
        ok = st.step() == SQLITE_DONE;
    }
    return end_change(hive, db.get(), ok);
}

std::optional<std::string> subkey_at(Hive hive, std::string_view key, std::size_t index) {
    auto names = subkeys(hive, key);
    if (index >= names.size()) return std::nullopt;
    return std::move(names[index]);
}

}  // namespace registry
