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
#include "ui/page_controls.h"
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

// A control of kind kOwn: its window, and how it gives its state to the model's control of its
// id and takes it from it (enabled and shown are the page's to set).
struct OwnControl {
    wxWindow* window = nullptr;
    std::function<void(PageControls::Control&)> toModel;
    std::function<void(const PageControls::Control&)> fromModel;
};
// Makes the kOwn control `id` on the page's window; `report` hands its events to the model.
using OwnControlMaker =
    std::function<OwnControl(wxWindow* parent, int id, std::function<void(int, PageEvent)> report)>;

struct SheetWindowPage {
    CPropertyPage* model;
    PageLayout layout;
    std::string caption;
    // True when the model changed its controls.
    std::function<bool(int controlId, PageEvent event)> handler;
    // Asked each time the page's window takes the model's values, and before it gives its own.
    std::function<RuntimeControls()> runtime = {};
    OwnControlMaker own = {};
    // Told once the page's window holds its controls (to give them ways of their own).
    std::function<void(wxWindow* page)> made = {};
};

// Modal; true unless cancelled. `endButtonText` names the button that ends the sheet; `shown`
// is the dialog while it is up (for a stop request). When `ended` says so after a page was shown
// or a control reported, the sheet closes cancelled.
bool RunSheetWindow(wxWindow* parent, CPropertySheet& sheet, std::vector<SheetWindowPage>& pages,
                    const std::function<std::string()>& endButtonText, wxDialog*& shown,
                    const std::function<bool()>& ended = {});

}  // namespace ui
