// Whether every frame header of a set claims at most `most` bytes: a cache is opened over a set
// only then, since a frame that really unpacks beyond its cache ends the program by design.
#pragma once

#include <string>

#include "a_lib/a_file.h"
#include "a_lib/a_pic.h"

inline bool frame_claims_at_most(const char* name, int32_t most) {
  const int32_t n = a_pic_frame_count(name);
  A_FILE f;
  if (n <= 0 || !f.open_read((std::string(name) + ".pic1").c_str())) return false;
  bool fit = true;
  for (int32_t i = 0; i < n && fit; ++i) {
    int32_t offset = -1, packed = 0;
    A_PIC_FRAME h;
    if (a_read_pic_offset(name, i, &offset) && offset >= 0 && f.seek(offset) && h.read_header(f, &packed))
      fit = h.unpacked_size <= most;
  }
  f.close();
  return fit;
}
