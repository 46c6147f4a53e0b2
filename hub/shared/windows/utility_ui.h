#pragma once
// The utilities' window services on the toolkit, as both programs have them.
#include <string>

#include "shared/utilities.h"

namespace orlen {

// Cursors, the save dialog, the message pump.
class WxUtilityUi : public UtilityUi {
  public:
    Cursor CurrentCursor() override { return cursor_; }
    void SetCursor(Cursor cursor) override;
    bool AskSaveFile(const SaveFileRequest& request, std::string& path) override;
    bool HasMessage() override;
    bool RunOneMessage() override;
    bool Idle(int count) override;
    void PostQuit() override;

  private:
    Cursor cursor_ = Cursor::kArrow;
};

}  // namespace orlen
