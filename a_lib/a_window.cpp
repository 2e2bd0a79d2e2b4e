// The window, the display mode and the back buffer memory, over the platform's window layer.
#include <cstdlib>

#include "a_lib/a_graph.h"
#include "a_lib/a_wingdi.h"
#include "platform/window.h"

A_HWND a_create_window(int32_t, int32_t, int32_t width, int32_t height, A_WNDPROC proc, const char* class_name,
                       uint32_t, A_HWND) {
  return plat::create_window(class_name ? class_name : "", width, height, proc);
}

int a_set_display_mode(int32_t width, int32_t height, int32_t bits) {
  return plat::set_display_mode(width, height, bits) ? 1 : 0;
}

void a_restore_display_mode() { plat::restore_display_mode(); }

A_DIB_DC* a_create_dib_surface(A_HWND window, A_SURFACE* surface, int32_t width, int32_t height, int32_t bits) {
  if (!surface || width <= 0 || height <= 0 || width > A_SURFACE_MAX_SIDE || height > A_SURFACE_MAX_SIDE) return nullptr;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
  const int32_t stride = A_SURFACE::stride_for(width, bits);
  if (int64_t(stride) * height > A_SURFACE_MAX_BYTES) return nullptr;
  // Like the system's bitmap memory, this is not the accounted allocator's: a fresh, black image.
  auto* bits_memory = static_cast<uint8_t*>(std::calloc(size_t(stride) * height, 1));
  if (!bits_memory) return nullptr;
  if (!surface->create(width, height, bits, bits_memory)) {
    std::free(bits_memory);
    return nullptr;
  }
  return new A_DIB_DC{window, bits_memory, width, height, bits, stride};
}

void a_free_dib_surface(A_DIB_DC* dc, A_SURFACE* surface) {
  if (surface) surface->free();
  if (!dc) return;
  std::free(dc->bits);
  delete dc;
}
