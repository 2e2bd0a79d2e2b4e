// The window-side services the text writer, popups and animations draw and poll with.
#pragma once

#include "foundation/game_clock.h"
#include "foundation/input_poll.h"
#include "foundation/picture_helpers.h"
#include "foundation/presenter.h"
