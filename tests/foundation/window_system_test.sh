#!/usr/bin/env bash
# The real window under Xvfb: the demo draws its scene scaled to a 1280 x 720 screen (letterboxed
# to 960 x 720 at x 160), xdotool clicks the button's centre on the screen, and the click must
# arrive at the button's logical position; then the screenshot must show the scene.
# Usage: window_system_test.sh DEMO_PROGRAM OUT_DIR
set -u
demo=$1
out=$2
for tool in xvfb-run xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
rm -rf "$out" && mkdir -p "$out"

export LR_BACKEND=sdl SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
unset LR_WINDOWED LR_WINDOW_SIZE

# The button's centre (400, 290) in logical pixels; scale 1.2, left bar 160 px.
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
  demo=$1 out=$2
  timeout 40 "$demo" "$out" > "$out/demo.log" 2>&1 & pid=$!
  wait_for() { for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.1; done; return 1; }
  wait_for "$out/ready" || { echo "the scene never came up"; kill $pid; exit 1; }
  xdotool mousemove 640 348
  sleep 0.2
  xdotool click 1
  wait_for "$out/clicked" || echo "no click arrived"
  sleep 0.3
  import -window root "$out/screen.png"
  xdotool key Escape
  wait $pid
  echo "demo exit $?" >> "$out/demo.log"
' _ "$demo" "$out"

fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }
check "the demo ended after its click" "grep -q 'demo exit 0' '$out/demo.log'"
read -r cx cy < "$out/clicked" 2>/dev/null || { cx=-1; cy=-1; }
check "click at logical (400, 290), got ($cx, $cy)" "[ $cx -ge 399 ] && [ $cx -le 401 ] && [ $cy -ge 289 ] && [ $cy -le 291 ]"

# True when the screenshot's pixel (x, y) passes an fx test on r, g, b (0 to 1).
at() { [ "$(convert "$out/screen.png" -format "%[fx:(${3//@/p{$1,$2\}})?1:0]" info:)" = 1 ]; }
# The clicked button shows its green look, framed in white; around it the blue background; the
# bars left and right of the scaled image stay black.
check "button in its clicked look" "at 590 330 '@.g>0.7 && @.r<0.15 && @.b<0.15'"
check "white button frame" "at 570 313 '@.r>0.95 && @.g>0.95 && @.b>0.95'"
check "blue background above the button" "at 640 200 '@.b>0.3 && @.b>@.r && @.b>@.g'"
check "blue background near the image's corners" "at 161 1 '@.b>0.1' && at 1118 718 '@.b>0.5'"
check "black bar on the left" "at 80 360 '@.r+@.g+@.b==0'"
check "black bar on the right" "at 1200 360 '@.r+@.g+@.b==0'"
[ $fail = 0 ] && echo "window system test passed"
exit $fail
