// Input scripts: every line parsed (times, events, keys, buttons, coordinates, UTF-8 text), and a
// script that loads is played through to its end on the virtual clock.
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/input.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (plat::load_input_script_text(text, lrfuzz::dir(), &error)) {
    lrfuzz::accepted();
    // Played in steps of the clock; "shot" lines write nothing without a window.
    for (int step = 0; step < 200 && !plat::input_script_done(); ++step) {
      plat::advance_virtual(50);
      plat::run_input_script();
    }
  }
  plat::reset_input_state();
  lrfuzz::forget();
  return 0;
}

void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  seeds->push_back("# menu\n500  click 400 260\n+100 text \xe5\xb0\x8f\xe6\x98\x8e\n+50  press Enter\n+20 keydown Ctrl\n"
                   "+0 keydown F12\n+50 keyup F12\n+0 keyup Ctrl\n");
  seeds->push_back("10 move 0 0\n20 down right\n30 up right\n40 wheel -2\n50 press 0x7B\n60 close\n+5 click middle 799 599\n");
  seeds->push_back("\n# only text\n0 text abc 123 \xe4\xb8\x80\n100 press Esc\n");
}
