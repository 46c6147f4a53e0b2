#include "ui/nested_loop.h"

namespace ui {

namespace {
int depth = 0;
}  // namespace

NestedLoop::NestedLoop() { ++depth; }
NestedLoop::~NestedLoop() { --depth; }

bool in_nested_loop() { return depth > 0; }

}  // namespace ui
