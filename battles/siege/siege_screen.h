#pragma once
// The shown siege: the field drawn from the model's grid every tick (ground, wall flames, units in
// row-major order, missiles, smoke, debris, damage numbers), the panel that drops in at the top with
// the counters, bars, lanes, banners and the local side's card and pool buttons, the opening march,
// and the scenes that interrupt the ticks (talk lines, card plays, charges) with the battle's sounds.
//
// The model keeps the rules; the screen only draws it and hands it the local player's choices. A
// scene runs inside the tick that starts it and applies its effect (a card, a charge's blow) exactly
// once, so the battle ends the same at any frame rate. A picture set missing from the game's files
// draws nothing.
#include <cstdint>
#include <functional>
#include <memory>

#include "battles/siege/siege_engine.h"

namespace siege {

struct SiegeScreenState;

class SiegeScreen {
 public:
  // map: the board map (the city's name pictures); city: the besieged city. Sets the model's hooks;
  // build it before the model's set-up so the opening lines are drawn at their point.
  SiegeScreen(SiegeModel& model, int32_t map, int32_t city);
  ~SiegeScreen();
  SiegeScreen(const SiegeScreen&) = delete;
  SiegeScreen& operator=(const SiegeScreen&) = delete;

  // After the model's set-up: the pictures of this battle's generals and traps and the buttons.
  void Prepare();
  // The opening (march in, the opening lines, the defender's skills 27 and 28), then the tick loop
  // until the battle is over or the network game ends. frameLimit bounds the loop's passes (0: none).
  void Run(uint32_t frameLimit = 0);

  // Pieces, public for tests.
  void DrawFrameOfTick();  // one tick with its drawing (ground, field, the model's tick, the rest)
  void HandleChoiceInput(bool inScene);
  // One frame of a wait for the other machine, presented: the field, the panel when asked, the chat.
  void DrawWaitFrame(bool panel);
  uint32_t FramesPresented() const;
  // Called before every frame is presented with the scene it belongs to (-1 the battle itself, 0 a
  // talk line, 1 a card play, 2 a charge): tests keep pictures of chosen moments.
  void SetFrameWatcher(std::function<void(int32_t scene)> watcher);
  int32_t ScenesPlayed(int32_t kind) const;  // 0 talk, 1 card, 2 charge

 private:
  std::unique_ptr<SiegeScreenState> s_;
};

// The general whose number keys a charge's angry line: the general himself, or in an account game
// (whose generals come from the players' accounts) the first general with his portrait, whose lines
// go with that face.
int32_t AngerLineGeneral(int32_t general);

// Called by RunSiegeBattle with each siege screen it opens, before the opening (tests attach their
// frame watcher here). Empty by default.
extern std::function<void(SiegeScreen&)> SiegeScreenOpened;

}  // namespace siege
