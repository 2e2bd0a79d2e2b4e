#include "battles/screens/damage_popup.h"

DamagePopup::DamagePopup() { point.damping_ = 0.25f; }

// The digits' picture set belongs to the battle, not to the pop-up.
DamagePopup::~DamagePopup() { digit_set = nullptr; }

DamagePopup* DamagePopupList::SpawnDamageNumber(int32_t value, int32_t x, int32_t y, int32_t step, int32_t speed,
                                                int32_t firstFrame, int32_t dx, int32_t dy) {
  auto p = std::make_unique<DamagePopup>();
  // x and height are replaced when it starts; the apex of its first rise becomes its peak.
  p->point.InitBounce(400, 200, y + dy);
  p->SetupBouncingNumber(digits_, 0, 0, 1, firstFrame);
  p->SetBouncingNumberValue(value);
  p->StartBouncingNumber(x + dx, y + dy);
  p->point.SetBounceVelocity(step, speed);
  popups_.push_back(std::move(p));
  return popups_.back().get();
}

void DamagePopupList::TickDamageNumbers() {
  for (auto& p : popups_) p->TickBouncingNumber(POPUP_TICK_MS, POPUP_DIGIT_STEP, 1, POPUP_HOLD_MS);
}

int32_t DamagePopupList::ActiveCount() const {
  int32_t n = 0;
  for (const auto& p : popups_) n += p->active ? 1 : 0;
  return n;
}
