/*
 * Pairs allocation and release on one accounted allocator, pausing 100 ms between failed tries
 * instead of giving up.
 */
#include "board/main_services.h"

#include "a_lib/a_util.h"
#include "platform/platform.h"

void* AllocRetry(int32_t size) {
  for (;;) {
    void* p = a_alloc(size, "main", __LINE__);
    if (p) return p;
    plat::message_box("", "malloc error");
    plat::sleep_ms(100);
  }
}

void FreeRetry(void* p) {
  if (p) a_free1(p, "main", __LINE__);
}
