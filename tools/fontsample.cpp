// lr_fontsample: draws lines of text with a built font onto a 16-bit surface and writes a TGA,
// to look at a font as the game draws it.
//   lr_fontsample GAME_DIR OUT.tga FONT "utf-8 text" [FONT "text" ...]
#include <iconv.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "a_lib/a_font.h"
#include "platform/platform.h"

namespace {

std::string to_big5(const std::string& utf8) {
  iconv_t cd = iconv_open("CP950", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out(utf8.size() * 2 + 4, '\0');
  char* ip = const_cast<char*>(utf8.data());
  char* op = out.data();
  size_t il = utf8.size(), ol = out.size();
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == size_t(-1)) return {};
  out.resize(out.size() - ol);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || (argc - 3) % 2 != 0) {
    std::fprintf(stderr, "usage: lr_fontsample GAME_DIR OUT.tga FONT \"text\" [FONT \"text\" ...]\n");
    return 2;
  }
  plat::set_data_dir(argv[1]);
  plat::set_write_dir((std::filesystem::temp_directory_path() / "lr_fontsample").string());
  std::filesystem::create_directories(plat::write_dir());
  A_SURFACE s;
  const int lines = (argc - 3) / 2;
  s.create(800, 12 + lines * 34, 16);
  s.fill_rect(0, 0, 800, s.height, 0x2108);
  s.fill_rect(0, 0, 400, s.height, 0x7BDE);
  int y = 6;
  for (int i = 3; i + 1 < argc; i += 2) {
    A_FONT f;
    if (!f.load(argv[i], 512)) {
      std::fprintf(stderr, "lr_fontsample: cannot load font %s\n", argv[i]);
      return 1;
    }
    const std::string text = to_big5(argv[i + 1]);
    f.draw_text(&s, 6, y, text.c_str(), 0x0000, 0, 0, 0, 255);
    f.draw_text(&s, 406, y, text.c_str(), 0x7FFF, 1, 0, 0, 255);
    y += std::max(f.glyph_size + 6, 20);
  }
  return s.save_tga(argv[2]) ? 0 : 1;
}
