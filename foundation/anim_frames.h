// Picture animations that read one frame at a time from a picture file (or keep a short cycle
// loaded), ticked once per frame by their screen on GameClock and drawn with the marking routines.
#pragma once

#include <cstdint>

struct PictureSet;
class SoundManagerType;

struct FrameAnimation {
  uint32_t last_step = 0;
  int32_t last_frame = 0;
  int32_t current = 0;
  PictureSet* holder = nullptr;  // holds the one frame shown
  char file[96] = {};
  uint8_t loaded = 0;
  uint8_t finished = 0;
  int32_t* target = nullptr;
  int32_t amount = 0;
  SoundManagerType* sound = nullptr;
  int32_t end_sound = -1;
  int32_t first_sound = -1;
  int32_t range_sound = -1;
  int32_t range_first = -1;
  int32_t range_last = -1;

  int StartFrameAnim(PictureSet* holder, const char* file, int32_t last_frame, SoundManagerType* sound,
                     int32_t end_sound, int32_t first_sound, int32_t range_sound, int32_t range_first,
                     int32_t range_last);
  void RestartFrameAnim(int32_t* target, int32_t amount);
  void TickFrameAnim(uint32_t interval);
  // Frees the frame held (the owner calls it when the screen ends).
  void FreeFrameAnim();
};

class SpriteAnimation {
 public:
  SpriteAnimation() = default;
  virtual ~SpriteAnimation();

  int StartSpriteAnim(PictureSet* holder, const char* file, int32_t unused, int32_t first, int32_t last,
                      int32_t trigger, int32_t overlay);
  void RestartSpriteAnim(int32_t* target, int32_t amount, int32_t frame, int32_t last);
  void TickSpriteAnim(uint32_t interval);
  void DrawSpriteAnim(int32_t x, int32_t y);
  void TickAndDrawSpriteAnim(uint32_t interval);
  void TickSpriteAnimOverlay(uint32_t interval);
  void StepSpriteAnim(int32_t tint_previous);
  void SetAnimFade(int32_t start, int32_t target, int32_t fade_frame);
  void TickFadeAnim(uint32_t interval);

  int StartLoopAnim(PictureSet* holder, const char* file, int32_t unused, int32_t preloaded, int32_t first,
                    int32_t last, int32_t trigger, int32_t unused2);
  void RestartLoopAnim(int32_t* target, int32_t amount, int32_t frame, int32_t last);
  void TickLoopAnim(uint32_t interval);

  int32_t trigger_frame = 0;
  int32_t current = 0;
  int32_t last_frame = 0;
  uint32_t last_step = 0;
  int32_t tint_colour = 0x7FFF;
  int32_t overlay_red = 0;
  int32_t overlay_green = 0;
  int32_t overlay_blue = 0;
  uint8_t tint = 0;
  uint8_t overlay = 0;
  int32_t default_last = 0;
  PictureSet* holder = nullptr;
  PictureSet* overlay_holder = nullptr;  // owned: holds the previous frame
  char file[96] = {};
  uint8_t loaded = 0;
  uint8_t finished = 0;
  uint8_t triggered = 0;
  int32_t* target = nullptr;
  int32_t amount = 0;
  int32_t preloaded = 0;  // frames kept for the cycle (0: one at a time)
  int32_t cycle_index = 0;
  int32_t fade_frame = 0;
  int32_t fade_target = 0;
  int32_t fade_level = 0;
  int32_t fade_step = 0;

 private:
  void LoadInto(PictureSet* set, int32_t index);
  // The first steps of every start: the holder, the file and its frame range, the trigger frame.
  void Begin(PictureSet* set, const char* name, int32_t first, int32_t last, int32_t trigger_at);
  void MarkStarted();
  void RestartAt(int32_t* t, int32_t a, int32_t frame, int32_t last);
  void Trigger();
  void StepOnce(bool with_overlay);
  void DrawCurrent(int32_t x, int32_t y);
  int32_t OverlayColour() const;
};

// The play call of the animations' sound cues (the popup links' sound call; none for an effect below 0).
int PlayAnimSound(SoundManagerType* sound, int32_t effect);
