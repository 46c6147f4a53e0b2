#include "shared/panel_drawing.h"

#include <gtest/gtest.h>

namespace orlen {
namespace {

TEST(PanelDrawing, RaisedAndSunkenEdges) {
    ui::Drawing raised, sunken;
    DrawRaisedPanel(raised, {10, 20, 110, 60});
    DrawSunkenPanel(sunken, {10, 20, 110, 60});
    const ui::Drawing expectRaised = {
        ui::Rectangle({10, 20, 110, 60}, ui::kLightGray),
        ui::Frame({11, 21, 109, 59}, ui::kGray),
        ui::Polyline({{11, 58}, {11, 21}, {108, 21}}, ui::kWhite),
        ui::Frame({12, 22, 108, 58}, ui::kGray),
        ui::Polyline({{12, 57}, {12, 22}, {107, 22}}, ui::kWhite),
    };
    const ui::Drawing expectSunken = {
        ui::Rectangle({10, 20, 110, 60}, ui::kWhite),
        ui::Frame({11, 21, 109, 59}, ui::kGray),
        ui::Polyline({{12, 59}, {109, 59}, {109, 20}}, ui::kWhite),
        ui::Frame({12, 22, 108, 58}, ui::kGray),
        ui::Polyline({{13, 58}, {108, 58}, {108, 21}}, ui::kWhite),
    };
    EXPECT_EQ(raised, expectRaised);
    EXPECT_EQ(sunken, expectSunken);
}

}  // namespace
}  // namespace orlen
