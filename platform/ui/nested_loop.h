#pragma once
// A wait that runs the toolkit's loop from inside an event handler (a socket call, the engine's
// wait on its line, a long load) marks that it does. Meanwhile a window that a handler further up
// the stack still uses must not be destroyed: the toolkit deletes what is closed at its next idle
// time, and the nested loop runs idle time too. What would close such a window asks first.
namespace ui {

class NestedLoop {
  public:
    NestedLoop();
    ~NestedLoop();
    NestedLoop(const NestedLoop&) = delete;
    NestedLoop& operator=(const NestedLoop&) = delete;
};

// True while a NestedLoop is on the stack (user-interface thread only).
bool in_nested_loop();

}  // namespace ui
