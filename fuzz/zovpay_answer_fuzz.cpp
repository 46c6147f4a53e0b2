// The payment control's readers of what others wrote: an answer file of the engine at the
// master (first byte: the AVS mode, the rest the answer text) and, the same bytes, a persisted
// settings stream of a control.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "errors.h"
#include "exchange.h"
#include "zovpay_ctrl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    zovpay::CContextWrapper settings;
    settings.avsMode = size ? data[0] % 6 : 0;
    static zovpay::RequestNumberPool pool([] {  // no number is taken: no file is exchanged
        char pattern[] = "/tmp/fuzz-zovpay-XXXXXX";
        return std::string(mkdtemp(pattern) ? pattern : "/tmp");
    }());
    zovpay::CZOVGenericTx tx(&pool, 2);
    zovpay::COLEAutomationDevError dev;
    zovpay::COLEAutomationUserError user;
    std::string approval;
    tx.ProcessAnswer(settings, approval, dev, user, size ? bytes.substr(1) : bytes);
    zovpay::GetErrorDescription();

    auto control = com::MakeObject<zovpay::CZovPayCtrl>();
    auto stream = com::MakeObject<com::MemoryStream>(bytes);
    if (com::Succeeded(control->Load(stream.get()))) {
        auto copy = com::MakeObject<com::MemoryStream>();
        control->Save(copy.get(), true);
    }
    return 0;
}
