# Input-script pieces the siege walk-by runs share (sourced).

# A press and release with the pointer moved there first (screens that act on the press).
clk() { printf '+300 move %d %d\n+100 down left\n+100 up left\n' "$1" "$2"; }

# The city screen of a city just taken: its garrison strip opens the general list, whose party
# slot 1 (480, 490) goes to garrison slot 0 (464, 420) before the list's leave button (690, 355);
# the soldier slider is dragged, and the city's leave button (782, 24) closes it.
station_and_leave() {
  clk 600 420
  clk 480 490
  clk 464 420
  clk 690 355
  printf '+1000 move 86 198\n+100 down left\n+200 move 110 198\n+200 move 140 198\n+200 up left\n'
  clk 782 24
}
