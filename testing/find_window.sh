# Sourced by the scripts of window tests. find_window ARGUMENT... prints the first window that
# `xdotool search ARGUMENT...` finds. It asks again while there is none yet, and when the search
# fails because a window went away in the middle of it (BadWindow, as a closing dialog does); it
# gives up with 1 after 30 s, or at once when the program $pid (if set) has ended.
find_window() {
  for _ in $(seq 300); do
    _window=$(xdotool search "$@" 2>/dev/null | head -1)
    [ -n "$_window" ] && { echo "$_window"; return 0; }
    [ -n "${pid:-}" ] && ! kill -0 "$pid" 2>/dev/null && return 1
    sleep 0.1
  done
  return 1
}
