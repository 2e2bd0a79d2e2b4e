// Numbers that jump up from the unit or fighter they concern, fall back, bounce and vanish: losses,
// reinforcements and wall bonuses in the siege, hits in the duel.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/anim_motion.h"

class DamagePopup : public BouncingNumber {
 public:
  DamagePopup();
  virtual ~DamagePopup();
  DamagePopup(const DamagePopup&) = delete;
  DamagePopup& operator=(const DamagePopup&) = delete;
};

// How an event's number is shown: first digit frame, offset from the unit, step and speed.
struct DamagePopupStyle {
  int32_t firstFrame;
  int32_t dx, dy;
  int32_t step, speed;
};
// The siege's calls (digit frames of "interface\digital": 48 the green gain digits, 22 the table
// digits).
constexpr DamagePopupStyle POPUP_WALL_BONUS = {48, 5, -20, 0, -5};    // + the trap's wall bonus
constexpr DamagePopupStyle POPUP_REINFORCEMENT = {48, 30, 0, 0, -5};  // + men of cards 34 and 37
constexpr DamagePopupStyle POPUP_CARD_LOSS = {22, 30, 0, 0, -5};      // - men of cards 36 and 37
constexpr DamagePopupStyle POPUP_FIRE_LOSS = {22, 30, 0, 0, -5};      // - men of a fire explosion

// Timing of every pop-up's tick: a bounce step each 2 ms, digits 10 pixels apart, hidden 150 ms after
// it settled.
constexpr uint32_t POPUP_TICK_MS = 2;
constexpr int32_t POPUP_DIGIT_STEP = 10;
constexpr uint32_t POPUP_HOLD_MS = 150;

// The pop-ups of one battle: they only ever join the list, finished ones stay inactive until the
// battle's end deletes them all.
class DamagePopupList {
 public:
  explicit DamagePopupList(PictureSet* digits) : digits_(digits) {}
  // Creates a pop-up for (x, y) and appends it; returns it.
  DamagePopup* SpawnDamageNumber(int32_t value, int32_t x, int32_t y, int32_t step, int32_t speed, int32_t firstFrame,
                                 int32_t dx, int32_t dy);
  DamagePopup* Spawn(int32_t value, int32_t x, int32_t y, const DamagePopupStyle& s) {
    return SpawnDamageNumber(value, x, y, s.step, s.speed, s.firstFrame, s.dx, s.dy);
  }
  // Every tick of the battle and every frame of its scenes and waits: draws and moves each active one.
  void TickDamageNumbers();
  int32_t ActiveCount() const;
  size_t size() const { return popups_.size(); }
  const DamagePopup& at(size_t i) const { return *popups_[i]; }

 private:
  PictureSet* digits_;
  std::vector<std::unique_ptr<DamagePopup>> popups_;
};
