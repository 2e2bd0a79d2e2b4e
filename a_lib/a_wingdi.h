// Worker threads of the base library, counted so the exit checks can wait for them.
// (The window, display mode, back buffer and movies join this header with the window layer.)
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> a_thread_count;

// Starts proc(arg) on a new thread and counts it; the thread's id, or -1 when none could start.
// `awaited` as plat::start_thread's.
int64_t a_spawn_thread(void (*proc)(void*), void* arg, bool awaited = true);
// Called by a spawned procedure as it finishes: uncounts the thread. A procedure that returns
// without calling it is uncounted on return.
void a_end_thread();

// ---- The window, the display mode and the back buffer ------------------------------------------
// The game's window is the platform layer's one window; its procedure receives the messages of
// platform/window.h. Position, style and parent are kept for the callers' sake: there is one
// window, without a frame, placed by the platform (full screen once the display mode is set).
#include "platform/window.h"

class A_SURFACE;
using A_HWND = plat::Window*;
using A_WNDPROC = plat::WindowProc;
constexpr uint32_t A_WS_POPUP = 0x80000000u;  // a window without frame or caption

// Creates and shows the window, the class name doubling as its (Big5) title; null when none can
// be made.
A_HWND a_create_window(int32_t x, int32_t y, int32_t width, int32_t height, A_WNDPROC proc, const char* class_name,
                       uint32_t style, A_HWND parent);
// 1 when the display now shows the width x height image full-screen, 0 (nothing changed) when
// that mode cannot be had.
int a_set_display_mode(int32_t width, int32_t height, int32_t bits);
void a_restore_display_mode();

// The memory a back buffer surface draws into: rows top to bottom, each a multiple of 4 bytes.
// For 16 bits the pixels are RGB555 and can be painted to the window.
struct A_DIB_DC {
  A_HWND window;
  uint8_t* bits;
  int32_t width;
  int32_t height;
  int32_t bits_per_pixel;
  int32_t stride;
};
// Makes the pixel memory and creates the surface over it (not owned); null on failure, with the
// surface untouched.
A_DIB_DC* a_create_dib_surface(A_HWND window, A_SURFACE* surface, int32_t width, int32_t height, int32_t bits);
// Frees the surface, then the memory and the record.
void a_free_dib_surface(A_DIB_DC* dc, A_SURFACE* surface);
