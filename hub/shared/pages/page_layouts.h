#pragma once
// The windows' control lists of the setup pages both programs show.
#include "ui/page_layout.h"

namespace orlen {

ui::PageLayout ReceiptsLayout();
ui::PageLayout ServicesLayout();
ui::PageLayout PersonalLayout();
ui::PageLayout CardTypesLayout();

}  // namespace orlen
