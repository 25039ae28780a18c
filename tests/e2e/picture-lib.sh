# What the checks of DOSBox's picture share (sourced after
# tests/wine/window-lib.sh, whose note, fail, shot and wait_for they use):
# the screen's modes, the picture and the mouse of PICTURE.COM (picture.asm)
# as the screen and MOUSE.TXT show them, and the check of a play from its
# start at full screen through Alt+Enter to the window and back.
#
# The caller gives its arguments to picture_arguments and, under Wine, sets
# grab_kept_until_click=1: Wine's X11 driver holds a pointer grab of its own
# for a window that covers the whole screen (its full-screen clipping, which
# Windows does not have), and keeps it after the window has left full screen,
# although DOSBox's SDL frees the cursor (ClipCursor(NULL)), until the next
# click outside DOSBox's window; that grab confines the pointer to the whole
# screen, so the pointer still leaves the window and a click in the window
# still reaches the game: there the pointer counts as free when it can leave
# DOSBox's window (which a capture by DOSBox, a ClipCursor to the window,
# does not let it).

# picture_arguments <build folder> <output folder> <picture-probe>
#   <PICTURE.COM> <width>x<height> [no-opengl]: the checks' arguments, as
# build, probe, picture_com, size and no_opengl; the output folder is
# begin_checks's.
picture_arguments() {
  build=$(cd "$1" && pwd)
  probe=$3
  picture_com=$4
  size=$5
  no_opengl=
  [ "${6:-}" != no-opengl ] || no_opengl=1
  taskbar=40
}

# picture_folder: the program folder installed from the build (folder), with
# PICTURE.COM as game 5's program in game.
picture_folder() {
  folder="$work/KX Launcher"
  cmake --install "$build" --prefix "$folder" --component program >/dev/null
  cmake --install "$build" --prefix "$folder" --component data >/dev/null
  game="$folder/data/KX5"
  install -D -m 644 "$picture_com" "$game/SIERRA.EXE"
}

# picture_desktop: the desktop (tests/ui/desktop.sh), without GLX for
# no_opengl, with the other modes.
picture_desktop() {
  if [ -n "$no_opengl" ]; then
    start_desktop "$size" "$taskbar" -extension GLX
  else
    start_desktop "$size" "$taskbar"
  fi
  note "desktop $DISPLAY, $size${no_opengl:+, no GLX}"
  add_modes
}

# DOSBox's window by its caption ("DOSBox 0.74-3, Cpu speed: ..."; not the
# console's "DOSBox Status Window").
dosbox_window() { xdotool search --onlyvisible --name '^DOSBox 0\.74' 2>/dev/null | head -n 1; }

# play_row_5: once the launcher's main window shows, a click on row 5's play.
play_row_5() {
  wait_for 60 find_main || fail "the main window did not show; windows: $(window_names)"
  # The client area's corner as the server has it (xdotool's geometry adds
  # the frame's offset once more under openbox).
  read -r cx cy < <(xwininfo -id "$main_window" | awk -F: '/Absolute upper-left X/ {x=$2+0} /Absolute upper-left Y/ {y=$2+0} END {print x, y}')
  sleep 2 # the first poll has enabled row 5's play button
  shot main-window
  click $((232 + 37)) $((row_top[5] + 12))
}

# add_modes: offers the screen other modes than its own, those no larger
# (the virtual display's largest size is its first one), so that DOSBox
# asking for one of them switches the screen, and the switch shows.
add_modes() {
  local mode width=${size%x*} height=${size#*x}
  for mode in "640 480 25.175 656 752 800 490 492 525" "800 600 40 840 968 1056 601 605 628" \
    "1024 768 65 1048 1184 1344 771 777 806" "1280 1024 108 1328 1440 1688 1025 1028 1066"; do
    set -- $mode
    [ "$1x$2" != "$size" ] && (($1 <= width && $2 <= height)) || continue
    xrandr --newmode "kx$1x$2" "$3" "$1" "$4" "$5" "$6" "$2" "$7" "$8" "$9" &&
      xrandr --addmode screen "kx$1x$2" || fail "xrandr could not add the mode $1x$2"
  done
  note "modes: $(xrandr | awk 'NR > 2 {print $1}' | tr '\n' ' ')"
}

screen_size() { xdpyinfo | awk '/dimensions:/ {print $2; exit}'; }

# measure <name>: a screenshot and what it shows of the picture: pic_x,
# pic_y, pic_w, pic_h, and the runs of screen pixels per picture pixel
# (col_min, col_max across, row_min, row_max down). Fails (returns 1) when
# the screen shows no picture.
measure() {
  shot "$1"
  convert "$screen" "$work/screen.ppm"
  local lines
  lines=$("$probe" picture "$work/screen.ppm") || return 1
  read -r pic_x pic_y pic_w pic_h <<<"$(sed -n 1p <<<"$lines")"
  read -r _ col_min col_max _ row_min row_max <<<"$(sed -n 2p <<<"$lines")"
  note "$1: picture ${pic_w}x$pic_h at $pic_x,$pic_y; a pixel $col_min-$col_max wide, $row_min-$row_max high"
}

# settled <name> <test>: measures until two screenshots in a row show the
# same picture and the test (a shell expression of the measure) holds.
settled() {
  local last= i
  for i in $(seq 40); do
    if measure "$1" && [ "$pic_x $pic_y $pic_w $pic_h" = "$last" ] && eval "$2"; then
      return 0
    fi
    last="$pic_x $pic_y $pic_w $pic_h"
    sleep 0.5
  done
  return 1
}

# The picture's shape is 4:3 within 1 %, and where OpenGL scales it every
# picture pixel is as wide (and as high) as every other within one screen pixel.
check_shape() {
  local off=$((pic_w * 3 - pic_h * 4))
  ((${off#-} * 100 <= pic_h * 4)) || fail "$1: the picture ${pic_w}x$pic_h is not 4:3 within 1 %"
  [ -n "${no_opengl:-}" ] && return 0
  ((col_max - col_min <= 1 && row_max - row_min <= 1)) ||
    fail "$1: picture pixels are $col_min to $col_max screen pixels wide, $row_min to $row_max high"
}

# mouse: the last line PICTURE.COM wrote: mouse_x (0..639), mouse_y
# (0..199), mouse_buttons, mouse_presses.
mouse() {
  local line
  line=$(tr -d '\r' <"$game/MOUSE.TXT" 2>/dev/null) || return 1
  read -r mouse_x mouse_y mouse_buttons mouse_presses <<<"$line" || return 1
  [ -n "$mouse_presses" ]
}

grab_state() { "$probe" grab; }

# pointer_free: no grab, or (grab_kept_until_click) a grab that lets the
# pointer leave DOSBox's window: to the screen's corner beside the task bar.
pointer_free() {
  [ "$(grab_state)" = free ] && return 0
  [ -n "${grab_kept_until_click:-}" ] || return 1
  local x=$((${size%x*} - 4)) y=$((${size#*x} - taskbar - 4)) X Y
  xdotool mousemove --sync "$x" "$y" 2>/dev/null || true
  eval "$(xdotool getmouselocation --shell)"
  note "the pointer is grabbed; moved to $x,$y it is at $X,$Y"
  ((X == x && Y == y))
}

# pointer_at <x %> <y %>: moves the pointer there on the picture and waits
# until the game's cursor is within one picture pixel of the same place.
pointer_at() {
  local want_x=$((320 * $1 / 100)) want_y=$((200 * $2 / 100))
  xdotool mousemove --sync $((pic_x + pic_w * $1 / 100)) $((pic_y + pic_h * $2 / 100))
  near() {
    mouse || return 1
    local dx=$((mouse_x / 2 - want_x)) dy=$((mouse_y - want_y))
    ((${dx#-} <= 1 && ${dy#-} <= 1))
  }
  wait_for 5 near || { mouse || true; fail "pointer at $1 %,$2 % of the picture ($want_x,$want_y): the game's cursor is at $((mouse_x / 2)),$mouse_y"; }
  note "pointer at $1 %,$2 %: the game's cursor at $((mouse_x / 2)),$mouse_y, wanted $want_x,$want_y"
}

# click_counts <count>: a left click where the pointer is, which the game
# must count as its press number count.
click_counts() {
  xdotool click 1
  counted() { mouse && [ "$mouse_presses" = "$1" ]; }
  wait_for 5 counted "$1" || fail "the click was not counted: the game counts ${mouse_presses:-no} presses, not $1"
}

# leaves <grab state>: what pointer_free found of a grabbed pointer.
leaves() { [ "$1" = free ] || echo " (but it leaves the window)"; }

# alt_enter: Alt+Enter to DOSBox's window.
alt_enter() {
  local w
  w=$(dosbox_window)
  [ -z "$w" ] || xdotool windowfocus --sync "$w" 2>/dev/null || true
  note "Alt+Enter to $w"
  xdotool key alt+Return
}

# check_play: from the moment play has started DOSBox: the picture at full
# screen, then in the window after Alt+Enter (the mouse free, the cursor
# following the pointer before any click, the first click counted), and at
# full screen again after a second Alt+Enter, the screen's mode unchanged
# throughout. Prints what it measured.
check_play() {
  local width=${size%x*} height=${size#*x}
  wait_for 60 test -s "$game/MOUSE.TXT" || fail "the game did not start in DOSBox"
  note "the game runs: $(tr -d '\r' <"$game/MOUSE.TXT")"

  # Full screen at the screen's own size: as high as the screen, or at
  # least 1280x960; without OpenGL the 640x480 picture that the scaler gives.
  local big='((pic_h == height || (pic_w >= 1280 && pic_h >= 960)))'
  [ -z "${no_opengl:-}" ] || big='((pic_w == 640 && pic_h == 480))'
  settled full-screen "$big || [ \"\$(screen_size)\" != $size ]" ||
    fail "full screen: the picture is ${pic_w:-?}x${pic_h:-?} on $size"
  [ "$(screen_size)" = "$size" ] || fail "starting at full screen switched the screen to $(screen_size)"
  eval "$big" || fail "full screen: the picture is ${pic_w}x$pic_h on $size"
  check_shape "full screen"
  local full="${pic_w}x$pic_h at $pic_x,$pic_y, a pixel $col_min-$col_max by $row_min-$row_max"
  mouse || true
  local full_grab full_mouse="$((mouse_x / 2)),$mouse_y"
  full_grab=$(grab_state)

  # Alt+Enter: the window, inside the work area (above the task bar).
  alt_enter
  local in_window='((pic_w < width && pic_h < height))'
  settled window "$in_window" || fail "Alt+Enter did not show the window: the picture is ${pic_w}x$pic_h"
  [ "$(screen_size)" = "$size" ] || fail "Alt+Enter switched the screen to $(screen_size)"
  check_shape "the window"
  ((pic_y >= 0 && pic_y + pic_h <= height - taskbar && pic_x + pic_w <= width)) ||
    fail "the window's picture ${pic_w}x$pic_h at $pic_x,$pic_y is not inside the work area of $size"
  local window="${pic_w}x$pic_h at $pic_x,$pic_y, a pixel $col_min-$col_max by $row_min-$row_max"
  local before_click
  before_click=$(grab_state)
  pointer_free || fail "in the window, before any click, the pointer is $before_click and cannot leave the window"
  pointer_at 25 25
  pointer_at 75 75
  pointer_at 10 90
  click_counts 1
  local after_click
  after_click=$(grab_state)
  pointer_free || fail "after the first click in the window the pointer is $after_click and cannot leave the window"

  # Alt+Enter again: full screen, the screen's mode kept, a click counted.
  alt_enter
  settled full-screen-again "$big" || fail "the second Alt+Enter did not go back to full screen: ${pic_w}x$pic_h"
  [ "$(screen_size)" = "$size" ] || fail "the second Alt+Enter switched the screen to $(screen_size)"
  click_counts 2

  echo "on $size${no_opengl:+ without OpenGL}:"
  echo "  full screen: $full; pointer $full_grab, the game's cursor at $full_mouse"
  echo "  Alt+Enter, the window: $window; the pointer $before_click$(leaves "$before_click"), the cursor within a picture pixel at 25/25, 75/75 and 10/90 %; the first click counted, the pointer then $after_click$(leaves "$after_click")"
  echo "  Alt+Enter, full screen again: the screen still $(screen_size), a click counted"
}
