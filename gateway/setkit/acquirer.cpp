// acquirer - DSN FOLDER OWN OTHER
//
// The acquirer program of the payment service's exchange: starts the acquirer kit on the data
// source with the PIN, the first line of standard input (the word "-" stands in the PIN's
// place, so that it never shows in a process list), reads the request "OTHER.OWN" in FOLDER,
// answers it in the gateway role and leaves the answer in "OWN.OTHER" there before it exits.
// Exit 0 answered; 1 the kit did not start; 2 usage; 3 no request; 4 the answer was not
// written.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "odbc/database.h"
#include "setkit/acquirer_kit.h"
#include "setkit/pin_input.h"
#include "win32/durable_file.h"
#include "win32/file_names.h"

namespace {

// The answer of the gateway role to one SET message; empty when it gives none (a kit installed
// without the gateway's keys, or bytes that are no SET message).
std::string Answer(const setkit::SA_AppContext& context, setkit::SA_Handle kit,
                   const std::string& request) {
    const setkit::GatewayIdentity* identity = setkit::SA_Identity(kit);
    if (!identity) {
        std::fprintf(stderr, "acquirer: the kit holds no gateway keys\n");
        return {};
    }
    setkit::AcquirerBook book(context);
    setkit::GatewayRole role(*identity, book);
    std::vector<std::uint8_t> answer;
    setkit::GatewayOutcome outcome;
    if (!role.Answer({reinterpret_cast<const std::uint8_t*>(request.data()), request.size()},
                     answer, setkit::GatewayOptions{}, &outcome)) {
        std::fprintf(stderr, "acquirer: the request is no SET message\n");
        return {};
    }
    if (outcome.answer_kind == setkit::kError)
        std::fprintf(stderr, "acquirer: message %d refused with error %d: %s\n", outcome.kind,
                     outcome.error, outcome.reason.c_str());
    if (outcome.answer_kind == setkit::kCapRes) {
        setkit::Pool* pool = nullptr;
        int kind = 0;
        setkit::WrapperHeader header;
        if (setkit::CreatePool(pool) == setkit::kOk &&
            setkit::DecodeWrapper(pool, answer, kind, header) == setkit::kWrapperDecoded)
            setkit::SA_RecordCapture(context, header.rrpid);
        setkit::DestroyPool(pool);
    }
    return std::string(answer.begin(), answer.end());
}

}  // namespace

int main(int argc, char** argv) {
    ::umask(077);
    if (argc != 6) {
        std::fprintf(stderr, "Usage: %s - DSN FOLDER OWN OTHER (the PIN on standard input)\n",
                     argv[0]);
        return 2;
    }
    // A PIN given as a word would show in every process list: only "-" is taken.
    if (std::string(argv[1]) != "-") {
        std::fprintf(stderr, "acquirer: the PIN is read from standard input; give \"-\"\n");
        return 2;
    }
    setkit::PinText pin;
    if (!setkit::ReadPinLine(pin, nullptr)) pin.Wipe();
    const std::string dsn = argv[2], folder = argv[3], own = argv[4], other = argv[5];

    gwodbc::CDatabase database;
    try {
        database.OpenEx("DSN=" + dsn, gwodbc::CDatabase::noOdbcDialog);
    } catch (const gwodbc::CDBException& e) {
        std::fprintf(stderr, "acquirer: the data source %s did not open: %s", dsn.c_str(),
                     e.m_strError.c_str());
        return 1;
    }
    setkit::SA_DbRecord record;
    record.SetConnection(database.m_hdbc);
    setkit::SA_AppContext context;
    context.database = &record;
    setkit::SA_Handle kit = nullptr;
    const setkit::SA_Pin kit_pin{pin.text.data(), pin.text.size()};
    const int started = setkit::SA_Startup(&context, &kit_pin, &kit);
    pin.Wipe();
    if (started != setkit::kOk) {
        std::fprintf(stderr, "acquirer: the acquirer kit did not start (%d)\n", started);
        return 1;
    }

    int result = 0;
    std::ifstream in(win32::map_file_name(folder + other + "." + own), std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "acquirer: no request %s.%s\n", other.c_str(), own.c_str());
        result = 3;
    } else {
        const std::string request((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        // The answer may carry card data: owner-only, and whole or not at all.
        if (!win32::replace_file_durably(win32::map_file_name(folder + own + "." + other),
                                         Answer(context, kit, request), 0600))
            result = 4;
    }
    setkit::SA_Shutdown(&context, &kit);
    return result;
}
