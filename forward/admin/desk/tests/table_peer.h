#pragma once
// A scripted admin peer that answers from tables: server, store, posport and group fields, slot
// counts, the data-source list and the local groups. Every request is logged as a short text
// ("get 12", "set store 3 21 Shop", "add store" ...); sets change the tables, adds take the next
// slot. After `dropAfter` requests it closes the connection.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "admin_connection.h"
#include "admin_peer.h"

namespace fwd::testing {

class TablePeer {
  public:
    using Value = std::variant<std::int32_t, std::string>;
    // Scope (0 server, 1 store, 2 posport, 3 group), index, field id.
    using Key = std::tuple<int, std::int32_t, int>;

    std::map<Key, Value> fields;
    std::int32_t stores = 0, posports = 0, groups = 0;
    std::string dataSources;
    int dataSourceStatus = 0;
    std::vector<std::string> localGroups;
    bool failAdds = false;
    int dropAfter = -1;
    // Off, nothing is logged; on, every request body is kept as it came.
    bool logging = true, keepBodies = false;

    TablePeer() { listening_.Create("0"); }
    ~TablePeer() {
        connection_.Shutdown();
        if (thread_.joinable()) thread_.join();
        connection_.Close();
        listening_.Close();
    }
    void Start() {
        thread_ = std::thread([this] { Run(); });
    }
    int port() const { return listening_.LocalPort(); }

    void Set(int scope, std::int32_t index, int id, Value v) { fields[{scope, index, id}] = v; }
    void Server(int id, Value v) { Set(0, 0, id, std::move(v)); }

    std::vector<std::string> Log() {
        std::lock_guard lock(mutex_);
        return log_;
    }
    void ClearLog() {
        std::lock_guard lock(mutex_);
        log_.clear();
        bodies_.clear();
    }
    std::vector<Bytes> Bodies() {
        std::lock_guard lock(mutex_);
        return bodies_;
    }
    Value Field(int scope, std::int32_t index, int id) {
        std::lock_guard lock(mutex_);
        return fields[{scope, index, id}];
    }

  private:
    static std::int32_t IntAt(const Bytes& b, std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | (at + i < b.size() ? b[at + i] : 0U);
        return static_cast<std::int32_t>(v);
    }
    static std::string TextAt(const Bytes& b, std::size_t at) {
        std::string s;
        for (; at < b.size() && b[at] != 0; ++at) s.push_back(static_cast<char>(b[at]));
        return s;
    }
    static void PutInt(Bytes& b, std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(u >> (24 - 8 * i)));
    }
    static void PutText(Bytes& b, const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    }

    Bytes Answer(const Bytes& r, std::string& line) {
        static const char* const kScopes[] = {"", "store ", "posport ", "group "};
        const int kind = r.at(0);
        int scope = -1;
        bool set = false;
        switch (kind) {
            case 2:
            case 3:
                scope = 0;
                set = kind == 2;
                break;
            case 4:
            case 5:
                scope = 1;
                set = kind == 4;
                break;
            case 6:
            case 7:
                scope = 2;
                set = kind == 6;
                break;
            case 23:
            case 24:
                scope = 3;
                set = kind == 23;
                break;
            default:
                break;
        }
        if (scope >= 0) {
            const std::int32_t index = scope == 0 ? 0 : IntAt(r, 1);
            const std::size_t idAt = scope == 0 ? 1 : 5;
            const int id = r.at(idAt);
            const AdminClientField* field = FindAdminClientField(static_cast<std::uint8_t>(id));
            line = std::string(set ? "set " : "get ") + kScopes[scope] +
                   (scope ? std::to_string(index) + " " : "") + std::to_string(id);
            if (!field) return Reply(7);
            if (set) {
                Value v;
                if (field->type == AdminValueType::kText) {
                    v = TextAt(r, idAt + 1);
                    line += " " + std::get<std::string>(v);
                } else {
                    v = field->type == AdminValueType::kInt ? IntAt(r, idAt + 1)
                                                            : std::int32_t{r.at(idAt + 1)};
                    line += " " + std::to_string(std::get<std::int32_t>(v));
                }
                fields[{scope, index, id}] = v;
                return Reply(0);
            }
            const auto it = fields.find({scope, index, id});
            if (it == fields.end()) return Reply(9);
            Bytes values{static_cast<std::uint8_t>(id)};
            if (field->type == AdminValueType::kText)
                PutText(values, std::get<std::string>(it->second));
            else if (field->type == AdminValueType::kInt)
                PutInt(values, std::get<std::int32_t>(it->second));
            else
                values.push_back(static_cast<std::uint8_t>(std::get<std::int32_t>(it->second)));
            return Reply(0, values);
        }
        auto count = [&](const char* what, std::int32_t n) {
            line = std::string("count ") + what;
            Bytes v;
            PutInt(v, n);
            return Reply(0, v);
        };
        auto add = [&](const char* what, std::int32_t& n) {
            line = std::string("add ") + what;
            if (failAdds) return Reply(5);
            Bytes v;
            PutInt(v, n++);
            return Reply(0, v);
        };
        auto remove = [&](const char* what) {
            line = std::string("delete ") + what + " " + std::to_string(IntAt(r, 1));
            return Reply(0);
        };
        switch (kind) {
            case 12:
                return count("stores", stores);
            case 13:
                return add("store", stores);
            case 17:
                return remove("store");
            case 14:
                return count("posports", posports);
            case 15:
                return add("posport", posports);
            case 18:
                return remove("posport");
            case 25:
                return count("groups", groups);
            case 26:
                return add("group", groups);
            case 27:
                return remove("group");
            case 28:
                return count("local groups", static_cast<std::int32_t>(localGroups.size()));
            case 29: {
                const std::int32_t n = IntAt(r, 1);
                line = "local group " + std::to_string(n);
                if (n < 0 || n >= static_cast<std::int32_t>(localGroups.size())) return Reply(9);
                Bytes v;
                PutText(v, localGroups[static_cast<std::size_t>(n)]);
                return Reply(0, v);
            }
            case 20: {
                line = "data sources";
                if (dataSourceStatus != 0) return Reply(dataSourceStatus);
                Bytes v;
                PutText(v, dataSources);
                return Reply(0, v);
            }
            case 30:
                line = "reload groups";
                return Reply(0);
            default:
                line = "request " + std::to_string(kind);
                return Reply(0);
        }
    }

    void Run() {
        if (listening_.Accept(connection_) != 0) return;
        for (int n = 0;; ++n) {
            auto body = connection_.ReceiveFrame();
            if (!body || body->empty()) return;
            if (n == dropAfter) {
                connection_.Close();
                return;
            }
            Bytes reply;
            {
                std::lock_guard lock(mutex_);
                std::string line;
                reply = Answer(*body, line);
                if (logging) log_.push_back(line);
                if (keepBodies) bodies_.push_back(*body);
            }
            if (connection_.SendFrame(reply) != 0) return;
        }
    }

    CStreamSocket listening_, connection_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> log_;
    std::vector<Bytes> bodies_;
};

}  // namespace fwd::testing
