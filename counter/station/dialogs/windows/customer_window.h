#pragma once
// The customer dialog over the customer file.
class wxWindow;

namespace station {

class CZOVgui32View;

void RunCustomerDlg(wxWindow* parent, CZOVgui32View& view);

}  // namespace station
