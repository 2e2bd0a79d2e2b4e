// A small program on the real window (the desktop backend): a scene with one button drawn and
// presented through the screen services, scaled to the screen. It waits for a click on the button,
// then shows the button's "done" look until Escape. Files in the folder given as its argument:
// "ready" once the scene is on the screen, "clicked" with the logical click position,
// "window.tga" (the window image) at the end. Exit code 0 when the button was clicked.
#include <cstdio>
#include <string>

#include "a_lib/a_graph.h"
#include "a_lib/a_wingdi.h"
#include "foundation/input_poll.h"
#include "foundation/picture_helpers.h"
#include "foundation/presenter.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "tools/picset_writer.h"

namespace {

constexpr int kButtonX = 340, kButtonY = 260, kButtonW = 120, kButtonH = 60;
bool g_escape = false;

intptr_t demo_proc(plat::Window* w, uint32_t kind, uintptr_t wparam, intptr_t lparam) {
  if (kind == plat::MSG_KEYDOWN && wparam == static_cast<uintptr_t>(plat::key::Escape)) g_escape = true;
  if (kind == plat::MSG_CLOSE) plat::post_quit_message(0);
  return plat::default_window_proc(w, kind, wparam, lparam);
}

// A framed box as a 32-bit image (blue, green, red, alpha).
void box_image(A_SURFACE* img, int w, int h, uint32_t fill, uint32_t border) {
  img->create(w, h, 32);
  img->fill_rect(0, 0, w, h, border);
  img->fill_rect(3, 3, w - 6, h - 6, fill);
}

bool write_sets(const std::string& dir) {
  picset::PicsetWriter buttons(0, 16, -1, false);
  A_SURFACE normal, pressed, done;
  box_image(&normal, kButtonW, kButtonH, 0xFF6080A0u, 0xFFFFFFFFu);
  box_image(&pressed, kButtonW, kButtonH, 0xFF304060u, 0xFFFFFFFFu);
  box_image(&done, kButtonW, kButtonH, 0xFF00D000u, 0xFFFFFFFFu);
  buttons.add(normal);
  buttons.add(pressed);
  buttons.add(done);
  // An arrow: a white triangle with a black edge, hot spot at its tip.
  picset::PicsetWriter cursor(0, 16, 0x00FF00, true);
  A_SURFACE arrow;
  arrow.create(12, 18, 32);
  arrow.fill_rect(0, 0, 12, 18, 0xFF00FF00u);
  for (int y = 0; y < 18; ++y) {
    int len = y < 12 ? y + 1 : 12 - (y - 12) * 2;
    if (len <= 0) continue;
    arrow.fill_rect(0, y, len, 1, 0xFF000000u);
    if (len > 2) arrow.fill_rect(1, y, len - 2, 1, 0xFFFFFFFFu);
  }
  cursor.add(arrow);
  return buttons.write(dir + "/demo/button") && cursor.write(dir + "/demo/cursor");
}

void touch(const std::string& path, const std::string& text) {
  if (FILE* f = std::fopen(path.c_str(), "w")) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lr_window_demo OUT_DIR\n");
    return 2;
  }
  const std::string out = argv[1];
  plat::set_data_dir(out);
  plat::set_write_dir(out);
  if (!write_sets(out)) return 2;

  A_HWND window = a_create_window(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, demo_proc, "demo", A_WS_POPUP, nullptr);
  if (!window) return 3;
  A_DIB_DC* dc = a_create_dib_surface(window, &BackSurface, SCREEN_WIDTH, SCREEN_HEIGHT, 16);
  if (!dc || !a_set_display_mode(SCREEN_WIDTH, SCREEN_HEIGHT, 16)) return 3;
  plat::show_system_cursor(false);

  A_SURFACE background;
  CreateSurface(&background, SCREEN_WIDTH, SCREEN_HEIGHT);
  for (int y = 0; y < SCREEN_HEIGHT; ++y)
    background.fill_rect(0, y, SCREEN_WIDTH, 1, static_cast<uint32_t>((2 << 10) | ((4 + y / 40) << 5) | (10 + y / 30)));
  CreateSurface(&CursorBackup, CURSOR_BACKUP_WIDTH, CURSOR_BACKUP_HEIGHT);
  PictureSet buttons, cursor;
  LoadPictureSet(&buttons, "demo\\button", -1, 0);
  LoadPictureSet(&cursor, "demo\\cursor", -1, 0);

  ResetInput();
  ClearDirtyRects();
  FullRedraw = 1;
  CursorVisible = 1;
  ButtonRecord button = MakeButton(kButtonX, kButtonY, 0, 3, 0, 0);
  bool clicked = false;
  const uint64_t start = plat::real_ms();
  for (int frame = 0; !g_escape && plat::real_ms() - start < 30000; ++frame) {
    PollInput();
    if (InputState.LeftButton == 1) ButtonPressed(&buttons, &button, 1);
    if (InputState.LeftButton == 2) {
      if (!clicked && ButtonClicked(&buttons, &button)) {
        clicked = true;
        touch(out + "/clicked", std::to_string(InputState.CursorX) + " " + std::to_string(InputState.CursorY) + "\n");
      }
      EndPress();
    }
    RedrawSurface(&background, 0, 0);
    if (clicked)
      DrawFrameMarked(&buttons, 2, kButtonX, kButtonY);
    else
      DrawButton(&buttons, &button, 1);
    PresentFrame(&cursor, 0);
    if (frame == 3) touch(out + "/ready", "\n");
  }
  plat::save_window_image(out + "/window.tga");

  FreePictureSet(&cursor);
  FreePictureSet(&buttons);
  FreeSurface(&background);
  FreeSurface(&CursorBackup);
  a_restore_display_mode();
  a_free_dib_surface(dc, &BackSurface);
  plat::destroy_window(window);
  return clicked ? 0 : 1;
}
