#!/usr/bin/env bash
# The same demo without a display: a headless input script clicks the button, writes a frame and
# presses Escape. The click must reach the button and the frame must show its clicked look.
# Usage: window_headless_test.sh DEMO_PROGRAM OUT_DIR
set -u
demo=$1
out=$2
rm -rf "$out" && mkdir -p "$out"
cat > "$out/script.txt" <<'SCRIPT'
# the scene is up after a few frames
50   move 100 100
+50  click left 400 290
+50  shot frame.tga
+10  keydown Escape
SCRIPT
LR_BACKEND=headless LR_INPUT_SCRIPT="$out/script.txt" timeout 60 "$demo" "$out" > "$out/demo.log" 2>&1
code=$?
fail=0
[ $code = 0 ] || { echo "FAIL: demo exit $code"; cat "$out/demo.log"; fail=1; }
[ "$(cat "$out/clicked" 2>/dev/null)" = "400 290" ] || { echo "FAIL: click position"; fail=1; }
[ -s "$out/frame.tga" ] || { echo "FAIL: no frame written"; fail=1; }
if command -v convert >/dev/null && [ -s "$out/frame.tga" ]; then
  ok=$(convert "$out/frame.tga" -format '%[fx:(p{360,275}.g>0.7 && p{360,275}.r<0.15 && p{342,262}.r>0.95)?1:0]' info:)
  [ "$ok" = 1 ] || { echo "FAIL: the frame does not show the clicked button"; fail=1; }
fi
[ $fail = 0 ] && echo "headless window test passed"
exit $fail
