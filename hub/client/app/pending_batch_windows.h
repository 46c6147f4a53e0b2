#pragma once
// Stand-ins for the batch issue's windows: the merchant chooser, which offers no other merchant
// yet (so Switch Merchant changes nothing), and the batch list form, which lists nothing yet.
#include <string>

namespace orlen {

class CChooseMerchantDlg {
  public:
    static constexpr int kIdd = 233;
    explicit CChooseMerchantDlg(std::string current) : name(std::move(current)) {}
    // False: Cancel.
    bool DoModal() { return false; }
    std::string name;
};

// The batch list form of the batch list window: no rows, so no batch is ever selected.
class CBatchListForm {
  public:
    static constexpr int kIdd = 130;
    bool HasSelection() const { return false; }
    std::string SelectedName() const { return {}; }
};

}  // namespace orlen
