# shellcheck shell=bash disable=SC2034  # xvfb_pid is for the caller
# Sourced by the tests that start a program on a virtual X screen.
# start_xvfb <work folder>: starts Xvfb on a display it picks itself, sets xvfb_pid for the
# caller's clean-up and exports DISPLAY once the server accepts connections; calls the caller's
# fail when it does not come up within 10 s.
start_xvfb() {
  local work=$1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb non parte: $(cat "$work/xvfb.log")"
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
}
