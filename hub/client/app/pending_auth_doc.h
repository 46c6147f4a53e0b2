#pragma once
// Stand-in for the authorization document until its own issue builds it: it knows its batch and
// station, counts the suspensions of its views and can be asked to close.
#include <string>

namespace orlen {

class CBatch;
class CWorkStation;

class CAuthDoc {
  public:
    explicit CAuthDoc(std::string title) : title_(std::move(title)) {}

    const std::string& Title() const { return title_; }
    void SetStation(CWorkStation* station, CBatch* batch) {
        station_ = station;
        batch_ = batch;
    }
    CWorkStation* Station() const { return station_; }
    CBatch* Batch() const { return batch_; }
    // True when it closed (the stand-in always agrees).
    bool CanClose() { return true; }
    void BeginViewUpdate() { ++suspended_; }
    void EndViewUpdate() {
        if (suspended_ > 0) --suspended_;
    }
    void RefreshViews() { ++refreshes_; }
    int Suspended() const { return suspended_; }
    int Refreshes() const { return refreshes_; }

  private:
    std::string title_;
    CWorkStation* station_ = nullptr;
    CBatch* batch_ = nullptr;
    int suspended_ = 0;
    int refreshes_ = 0;
};

}  // namespace orlen
