# shellcheck shell=bash
# A virtual display of its own (sourced by the scripts and checks that need
# one: tools/run-launcher.sh, tools/bench.sh, tests/ui/desktop.sh,
# tests/wine/window-lib.sh).
#
#   start_virtual_display <width>x<height>x<depth> [Xvfb options...]
#
# starts Xvfb and exports DISPLAY. The server chooses its display number
# itself (-displayfd) and tells it only once it listens there: a number held
# by another server, also one of another root sharing the abstract X sockets
# (a chroot, a container) whose lock files this one cannot see, is never
# taken. The server's process id is in virtual_display_pid. When Xvfb tells
# no number within 20 s, it says so on stderr, with the end of Xvfb's output,
# and returns 1.
#
#   stop_virtual_display
#
# ends that server and waits for it.
virtual_display_pid=
virtual_display_dir=

start_virtual_display() {
  virtual_display_dir=$(mktemp -d)
  local number_file=$virtual_display_dir/number
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp "${@:2}" 3>"$number_file" >"$virtual_display_dir/xvfb.log" 2>&1 &
  virtual_display_pid=$!
  local _
  for _ in $(seq 200); do
    grep -q '^[0-9][0-9]*$' "$number_file" && break
    sleep 0.1
  done
  if ! grep -q '^[0-9][0-9]*$' "$number_file"; then
    echo "Xvfb told no display number: it $(kill -0 "$virtual_display_pid" 2>/dev/null && echo runs || echo ended); $(tail -n 3 "$virtual_display_dir/xvfb.log")" >&2
    return 1
  fi
  export DISPLAY=:$(cat "$number_file")
}

stop_virtual_display() {
  if [ -n "$virtual_display_pid" ]; then
    kill "$virtual_display_pid" 2>/dev/null || true
    wait "$virtual_display_pid" 2>/dev/null || true
  fi
  virtual_display_pid=
  [ -z "$virtual_display_dir" ] || rm -rf "$virtual_display_dir"
  virtual_display_dir=
}
