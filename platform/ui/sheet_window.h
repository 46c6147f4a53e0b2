#pragma once
// A property sheet's window over its models: one thin wx page per page model, each control
// mirroring the model's control of the same id, copied to the model before every event and back
// after it. Tabs with OK and Cancel, or Back, Next or Finish and Cancel as a wizard.
#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/dialog_description.h"
#include "ui/field_exchange.h"
#include "ui/page_layout.h"
#include "ui/property_sheet.h"

namespace ui {

// Controls a page makes at run time (a plug-in's item list), shown below its own: their
// description (null: none), the texts of its edit items in their order, and a number that
// changes whenever they are made anew.
struct RuntimeControls {
    const DialogDescription* description = nullptr;
    std::vector<CEditText*> edits;
    int version = 0;
};

struct SheetWindowPage {
    CPropertyPage* model;
    PageLayout layout;
    std::string caption;
    // True when the model changed its controls.
    std::function<bool(int controlId, PageEvent event)> handler;
    // Asked each time the page's window takes the model's values, and before it gives its own.
    std::function<RuntimeControls()> runtime = {};
};

// Modal; true unless cancelled. `endButtonText` names the button that ends the sheet; `shown`
// is the dialog while it is up (for a stop request). When `ended` says so after a page was shown
// or a control reported, the sheet closes cancelled.
bool RunSheetWindow(wxWindow* parent, CPropertySheet& sheet, std::vector<SheetWindowPage>& pages,
                    const std::function<std::string()>& endButtonText, wxDialog*& shown,
                    const std::function<bool()>& ended = {});

}  // namespace ui
