#pragma once
// The print dialog (printer, page range, copies) and the print preview window on the models of
// print_setup.h, and drawing-element lists onto a wx device.
#include <wx/dc.h>
#include <wx/window.h>

#include <functional>
#include <string>

#include "ui/drawing.h"
#include "ui/print_setup.h"

namespace ui {

// Edits the setup; false on Cancel. A setup that CheckPrintSetup refuses is reported and the
// dialog stays. With ZOV_BOXES=stderr no dialog shows and the setup is taken as it stands.
bool RunPrintDialog(wxWindow* parent, PrintSetup& setup);

// A window of its own showing the pages, with Previous, Next and Close.
void ShowPrintPreview(wxWindow* parent, const std::string& title, PrintPreview preview);

// Pictures by number for kPicture elements; a missing one draws nothing.
using PictureSource = std::function<const wxBitmap*(int id)>;
void DrawElements(wxDC& dc, const Drawing& drawing, const PictureSource& pictures = {});

}  // namespace ui
