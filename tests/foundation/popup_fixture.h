// A small game folder for popup and animation tests: picture sets written into a scratch folder,
// a back buffer, and the headless clock.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "a_lib/a_graph.h"
#include "foundation/picture_helpers.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "tools/picset_writer.h"

namespace popuptest {

// A solid frame of w x h in one RGB555 colour (drawn in the picture's own box, no offsets).
struct FrameSpec {
  int w, h;
  uint16_t colour;
};

inline void WriteSet(const std::string& base, const std::vector<FrameSpec>& frames) {
  picset::PicsetWriter w(0, 16, -1, false);
  for (const FrameSpec& f : frames) {
    A_SURFACE img;
    img.create(f.w, f.h, 16);
    img.fill_rect(0, 0, f.w, f.h, f.colour);
    w.add(img, 0, 0);
  }
  ASSERT_TRUE(w.write(base)) << w.error();
}

// Sets up the scratch folder as the data folder, the back buffer and the screen copy.
inline std::string MakeGameDir(const std::string& name) {
  plat::set_backend(plat::Backend::Headless);
  std::string dir = lrtest::scratch_dir(name);
  plat::set_data_dir(dir);
  plat::set_write_dir(dir);
  if (!BackSurface.pixels) CreateSurface(&BackSurface, SCREEN_WIDTH, SCREEN_HEIGHT);
  if (!ScreenCopy.pixels) CreateSurface(&ScreenCopy, SCREEN_WIDTH, SCREEN_HEIGHT);
  if (!CursorBackup.pixels) CreateSurface(&CursorBackup, 78, 48);
  return dir;
}

// "interface\popwin" with the frames the popups index: boxes and 80 x 28 buttons at their sizes.
inline void WritePopwin(const std::string& dir) {
  std::vector<FrameSpec> f(21, FrameSpec{8, 8, 0x001F});
  f[0] = {262, 70, 0x7FFF};
  f[3] = {262, 133, 0x7FFF};
  for (int i : {4, 5, 6, 7, 17, 18, 19, 20}) f[i] = {80, 28, static_cast<uint16_t>(0x03E0 + i)};
  f[14] = {360, 70, 0x7FFF};
  f[15] = {362, 116, 0x7FFF};
  f[16] = {356, 116, 0x7FFF};
  std::filesystem::create_directories(dir + "/interface");
  WriteSet(dir + "/interface/popwin", f);
}

}  // namespace popuptest
