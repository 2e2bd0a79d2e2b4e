// Small pieces the account and top panels share: a frame of a lobby picture set drawn when the set
// has it, a fixed text field made a terminated text cut at a character boundary, and the own item
// lists by kind.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "a_lib/a_util.h"
#include "netplay/lobby/lobby_resources.h"
#include "netplay/lobby/lobby_state.h"

template <typename Set>
void DrawPanelFrame(Set& set, int32_t frame, A_SURFACE* surface, int32_t x, int32_t y) {
  if (A_PIC_FRAME* f = LobbyFrame(set, frame)) f->draw_frame(surface, x, y);
}

// The field's bytes up to its first zero (at most `size`), cut whole into out.
template <size_t N>
void FieldText(char (&out)[N], const char* field, size_t size) {
  char raw[N] = {};
  std::memcpy(raw, field, std::min(size, N - 1));
  a_copy_cut(out, N, raw);
}

// The own list of a kind (0 weapons, 1 traps, 2 cards, 3 blueprints), null for another; caller
// holds LobbyLock.
inline const int16_t* OwnItemList(int32_t kind) {
  switch (kind) {
    case 0: return OwnAccount.weapons;
    case 1: return OwnAccount.traps;
    case 2: return OwnAccount.methods;
    case 3: return OwnAccount.blueprints;
    default: return nullptr;
  }
}
