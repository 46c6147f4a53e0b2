// The setup pages' text exchanges: the input is a control's text as typed, read as the card types
// page reads a number, as the receipts page reads the tax rate and its copies, and as texts held to
// their limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "packet/amounts.h"
#include "ui/field_exchange.h"
#include "ui/page_controls.h"
#include "win32/message_box.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        win32::set_message_box_handler(
            [](const win32::MessageBoxRequest&) { return win32::kIdOk; });
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);

    double real = 0;
    if (ui::ParseReal(text, real)) {
        // Fifteen digits and an exponent at most: what is shown fits its edit.
        if (ui::FormatReal(real).size() > 22) std::abort();
    }

    if (size <= 255) {
        std::uint8_t p[256];
        p[0] = std::uint8_t(size);
        for (std::size_t i = 0; i < size; ++i) p[i + 1] = data[i];
        double rate = 0;
        orlen::PStrToAmount(p, rate);
    }

    ui::PageControls controls;
    controls[1].text = text;
    controls[2].text = text;
    ui::CDataExchange dx = controls.Exchange(true);
    int copies = -7;
    ui::DDX_Text(dx, 1, copies);
    ui::DDV_MinMaxInt(dx, copies, 0, 99);
    if (!dx.Failed() && (copies < 0 || copies > 99)) std::abort();
    ui::CDataExchange texts = controls.Exchange(true);
    std::string title;
    ui::DDX_Text(texts, 2, title);
    ui::DDV_MaxChars(texts, title, 40);
    if (texts.Failed() != (title.size() > 40)) std::abort();
    controls.Type(3, text);
    return 0;
}
