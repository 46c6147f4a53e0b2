#pragma once
// A property sheet's window over its models: one thin wx page per page model, each control
// mirroring the model's control of the same id, copied to the model before every event and back
// after it. Tabs with OK and Cancel, or Back, Next or Finish and Cancel as a wizard.
#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/page_layout.h"
#include "ui/property_sheet.h"

namespace ui {

struct SheetWindowPage {
    CPropertyPage* model;
    PageLayout layout;
    std::string caption;
    // True when the model changed its controls.
    std::function<bool(int controlId, PageEvent event)> handler;
};

// Modal; true unless cancelled. `endButtonText` names the button that ends the sheet; `shown`
// is the dialog while it is up (for a stop request). When `ended` says so after a page was shown
// or a control reported, the sheet closes cancelled.
bool RunSheetWindow(wxWindow* parent, CPropertySheet& sheet, std::vector<SheetWindowPage>& pages,
                    const std::function<std::string()>& endButtonText, wxDialog*& shown,
                    const std::function<bool()>& ended = {});

}  // namespace ui
