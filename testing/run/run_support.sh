# Sourced by the runs from outside, once the caller has set hostsim (the simulated host program)
# and data (the installation to copy): the run works in a fresh copy of the installation in a
# temporary folder, which is removed at the end with the host stopped.
work=$(mktemp -d)
host=
finish() {
  if [ -n "$host" ]; then kill "$host" 2>/dev/null || true; wait "$host" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap finish EXIT
cp "$data"/* "$work"/
cd "$work"

# Starts the host with the given arguments and sets port to its line's path. The host prints the
# path once it is ready; reading it through a FIFO waits for exactly that (or for the host's end,
# which gives an empty path).
start_host() {
  rm -f hostsim.line && mkfifo hostsim.line
  "$hostsim" "$@" > hostsim.line &
  host=$!
  port=
  read -r port < hostsim.line || true
  if [ -z "$port" ]; then
    echo "FAIL: the simulated host did not start"
    cat hostsim.log 2>/dev/null || true
    exit 1
  fi
}
