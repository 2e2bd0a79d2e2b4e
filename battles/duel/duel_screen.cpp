// The duel's screen and loop: FightDuel plays the fight on screen (ShowBattles) from the model of
// duel_match.* on the game clock, drawing it every frame and feeding it the local player's card
// clicks, or resolves it at once. A picture set that is missing draws nothing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "a_lib/a_graph.h"
#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "battles/duel/duel_front.h"
#include "battles/duel/duel_match.h"
#include "battles/duel/duel_net.h"
#include "battles/duel/special_attacks.h"
#include "battles/screens/battle_panels.h"
#include "battles/screens/damage_popup.h"
#include "board/board_globals.h"
#include "board/board_text.h"
#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/picture_helpers.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"

namespace {

// Plays a duel to its end and returns the result code, either at once through the quick rules or
// frame by frame on screen. For a shown fight, FightDuel creates a DuelMatch, which holds the
// state, and a DuelScreen, which refers to it. Each frame advances the match by the elapsed clock
// time, then passes the player's clicks to it, plays the sounds and pop-ups it has queued, and
// draws its present state. The screen changes the fight only through the match's card calls; what
// it keeps itself is presentation, such as gliding bars and sliding buttons. In a network game the
// loop also watches the link and hands the side of a player who left to the computer.
constexpr const char* kTalkFile = "fight\\fighttalk.txt";
// The battles' messages: the line that says the rival's sealing card holds the hand.
constexpr const char* kFightMessages = "msg\\fight.msg";
constexpr int32_t kLineSealed = 24;
constexpr int32_t kSealedLineY = 540;
// Fighter frames: entry 0-32, the two strikes 33-38 and 39-44, the fall 45-56, standing 57, fallen 58.
constexpr int32_t kEntryFrames = 33, kStrikeFirst[2] = {33, 39}, kFallFirst = 45, kFallFrames = 12;
// A strike's twelve steps show its six pictures, each for two steps.
constexpr int32_t kStrikePictures = 6;
constexpr int32_t kStandFrame = 57, kFallenFrame = 58;
constexpr int32_t kFighterX[2] = {90, 410}, kFighterY = 120;  // left, right
constexpr int32_t kNameX[2] = {78, 665}, kNameY = 22;
constexpr int32_t kBarX = 150, kBarY = 26, kBarW = 200, kBarH = 8;
constexpr int32_t kBubbleX[2] = {250, 350}, kBubbleY = 50;
// The fighters' faces inside the corner frames, and the force plates below them.
// "fight\\masterlight": the cut-ins of masters 0-15 for the left side, then for the right side.
constexpr int32_t kMasterLights = 16;
// The local card buttons; after a use the ones right of it slide a place left in this time.
constexpr int32_t kButtonX = 416, kButtonY = 562, kButtonStep = 35;
constexpr uint32_t kButtonSlideMs = 150;
constexpr int32_t kFaceX[2] = {19, 735}, kFaceY = 15;
constexpr int32_t kForceX[2] = {118, 703}, kForceY = 42, kForcePlateW = 29, kForceStep = 12;
// Colours have five bits a channel with red at bit 10, as the tint in DrawFighter builds them, so
// 0x7FE0 is full red and green without blue.
constexpr uint16_t kHpColour = 0x7C00 | 0x0100, kGaugeColour = 0x7FE0, kBarBack = 0x1084;

// The decorative draws of the screen (talk lines, voices): never the game's generator.
struct Decor {
  // The fixed start value makes the choices repeat from one screen to the next. Drawing from
  // RandomBelow instead would shift the sequence that the fight's damages are taken from.
  uint32_t state = 0x2545F491u;
  int32_t Below(int32_t n) {
    state = state * 1103515245u + 12345u;
    return n > 0 ? static_cast<int32_t>((state >> 16) % static_cast<uint32_t>(n)) : 0;
  }
};

void TalkLine(char* out, int size, const char* key, int32_t personality, Decor& decor) {
  out[0] = 0;
  char name[16];
  // The section name is the key with a two-digit personality, so "Before" and 3 give "Before03".
  // The text is already empty at this point, so each early return leaves a fighter without words.
  std::snprintf(name, sizeof name, "%s%.2d", key, personality);
  if (!FileExists(kTalkFile)) return;  // no talk file: silent fighters, and no error box for each line
  const int32_t n = TextReader.CountTalkLines(kTalkFile, name, -1);
  if (n <= 0) return;
  TextReader.GetTalkLine(out, size, kTalkFile, decor.Below(n), name, -1);
}

// The duel's pictures are optional: a set that is not there draws nothing (and raises no error box).
void LoadIfPresent(PictureSet* set, const char* name, int32_t first = -1, int32_t count = 0) {
  char file[96];
  std::snprintf(file, sizeof file, "%s.pic1", name);
  if (FileExists(file)) LoadPictureSet(set, name, first, count);
}

// A large set of which only a few frames show at a time (the backdrop's entry, the generals'
// faces): each frame is loaded when first drawn, so the screen opens without unpacking them all.
class FramesOnDemand {
 public:
  explicit FramesOnDemand(const char* name) : name_(name) {}
  ~FramesOnDemand() {
    // Frees just the sets that really hold frames; entries whose load failed are still in the map.
    for (auto& [n, set] : sets_)
      if (set.frames) FreePictureSet(&set);
  }
  // A copy would free the same picture sets a second time.
  FramesOnDemand(const FramesOnDemand&) = delete;
  FramesOnDemand& operator=(const FramesOnDemand&) = delete;
  // The frame count is read once, with -1 meaning not read yet and 0 that the file is absent. A
  // frame that failed to load keeps its empty entry, so it is not tried again on every draw.
  const A_PIC_FRAME* Get(int32_t n) {
    if (count_ < 0) {
      char file[96];
      std::snprintf(file, sizeof file, "%s.pic1", name_);
      count_ = FileExists(file) ? a_pic_frame_count(name_) : 0;
    }
    if (n < 0 || n >= count_) return nullptr;  // a frame the set lacks draws nothing, as before
    auto [it, added] = sets_.try_emplace(n);
    if (added) LoadIfPresent(&it->second, name_, n, 1);
    // Each entry was loaded with a count of one frame, so its picture is at index 0 whatever n is.
    return SetFrame(&it->second, 0);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the members below pass string
  // literals.
  const char* name_;
  int32_t count_ = -1;  // the set's frames, read at the first use
  std::map<int32_t, PictureSet> sets_;
};

void PlayFightSound(const char* name) {
  char path[64];
  std::snprintf(path, sizeof path, "fight\\snd\\%s.wav", name);
  SoundManager.PlayWave(path, 0);
}

// Holds a reference to the match, which therefore has to outlive the screen and must be started
// before the screen is built. It owns its picture sets. Per frame the order is Input, Cues, Draw:
// Input settles which card is under the pointer, and Draw relies on that for the tip.
class DuelScreen {
 public:
  DuelScreen(DuelMatch& m, int32_t warNames, int32_t city) : m_(m), popups_(&digits_) {
    LoadIfPresent(&back_, "fight\\back");
    LoadIfPresent(&talk_, "fight\\talkframe");
    LoadIfPresent(&frames_, "fight\\interface");
    LoadIfPresent(&bannersLeft_, "fight\\masterleft");
    LoadIfPresent(&bannersRight_, "fight\\masterright");
    LoadIfPresent(&cards_, "interface\\method");
    LoadIfPresent(&digits_, "interface\\digital");
    LoadIfPresent(&portraits_, "man\\general");
    LoadIfPresent(&sideFaces_[0], "fight\\face2");
    LoadIfPresent(&sideFaces_[1], "fight\\face");
    LoadIfPresent(&forceDigits_, "fight\\sfdigit");
    LoadIfPresent(&masterLight_, "fight\\masterlight");
    char name[40];
    std::snprintf(name, sizeof name, "city\\warname%.3d", warNames);
    LoadIfPresent(&cityName_, name);
    cityFrame_ = city;
    LoadFighters();
    for (int s = 0; s < 2; ++s) {
      const int32_t g = m_.f.side[s].general;
      TalkLine(talkText_[s], sizeof talkText_[s], "Before", IsGeneralIndex(g) ? GeneralRecords[g].personality : 0,
               decor_);
    }
    PlayFightSound("00");
    // The shown HP start at the real values, so the bars do not fill up from nothing when the duel
    // opens; the gauges do start from 0.
    for (int s = 0; s < 2; ++s) shownHp_[s] = m_.f.side[s].hp;
    // The sealed line is prepared once, with the rival master's name in it, and only for a machine
    // that plays a side. Without the message file it stays empty and DrawCards leaves it out.
    if (m_.localSide >= 0 && FileExists(kFightMessages)) {
      char format[TEXT_LINE_MAX];
      TextReader.FetchMessage(format, sizeof format, kFightMessages, kLineSealed);
      MessageLine line;
      const int32_t rival = m_.f.sides[1 - m_.localSide].master;
      BuildMessageLine(&line, format, IsMasterIndex(rival) ? MasterNameText(rival).text : "");
      a_copy_cut(sealedLine_, sizeof sealedLine_, line.full);
    }
  }
  ~DuelScreen() {
    // Every PictureSet member has to be in this list, since nothing else frees them at the end.
    // The backdrop and the large faces are FramesOnDemand and free their own frames.
    for (PictureSet* s : {&back_, &talk_, &frames_, &bannersLeft_, &bannersRight_, &cards_, &digits_, &portraits_,
                          &sideFaces_[0], &sideFaces_[1], &forceDigits_, &masterLight_, &cityName_, &figures_[0],
                          &figures_[1], &effect_})
      if (s->frames) FreePictureSet(s);
  }

  // The fighter pictures of both sides (again after a substitution).
  void LoadFighters() {
    for (int s = 0; s < 2; ++s) {
      const int32_t g = m_.f.side[s].general;
      // Draw calls this every frame, so a set is loaded only when the general has changed, as
      // after card 3. The first value of -2 differs even from -1, the value for no fighter.
      if (g == loadedGeneral_[s]) continue;
      if (figures_[s].frames) FreePictureSet(&figures_[s]);
      loadedGeneral_[s] = g;
      if (!IsGeneralIndex(g)) continue;
      char name[40];
      // Figure 7 on the right loads "fight\\man007right"; the two directions are separate sets.
      std::snprintf(name, sizeof name, "fight\\man%.3d%s", GeneralRecords[g].fightFigure,
                    s == m_.rightSide ? "right" : "left");
      LoadIfPresent(&figures_[s], name);
    }
  }

  void Input() {
    const int32_t x = InputState.CursorX, y = InputState.CursorY;
    // The card under the pointer, for its tip after 100 ms.
    const int32_t k = x >= 416 && y >= 562 ? (x - 416) / 35 : -1;
    // Button places and list slots differ, because the buttons close up over empty slots. At x =
    // 500 the button is 84 / 35 = 2, and SlotOfButton finds the slot behind it.
    const int32_t slot = m_.CardUsable() && k >= 0 && k < METHOD_SLOTS ? SlotOfButton(k) : -1;
    // The waiting time for the tip starts anew when the pointer reaches another card, and also
    // when the cards become usable under a resting pointer.
    if (slot != hoverSlot_) {
      hoverSlot_ = slot;
      hoverButton_ = k;
      hoverSince_ = GameClock();
    }
    // A card and its user are chosen when the button goes down, once a press.
    if (InputState.LeftButton == 2) EndPress();
    if (!m_.CardUsable()) return;
    if (InputState.RightButton == 1) m_.CancelCard();
    if (InputState.LeftButton != 1 || InputState.Pressing) return;
    // The whole 800 by 600 screen is taken as the pressed area, so a click beside the cards also
    // counts as this press and holding the button does not act again on later frames.
    PressRect(0, 0, 799, 599);
    if (y >= 562 && y < 600 && m_.cardUiState == 0) {
      const int32_t k = (x - 416) / 35;
      // The test of x is needed as well as k >= 0, because integer division rounds towards zero: x
      // = 400 gives -16 / 35 = 0 and would pick the first button.
      if (x >= 416 && k >= 0 && k < METHOD_SLOTS) m_.PickCard(SlotOfButton(k));
    } else if (y >= 461 && y < 545 && m_.cardUiState == 1) {
      const int32_t k = (x - 405) / 55;
      // The users stand 55 pixels apart from x = 405, so x = 520 is place 115 / 55 = 2. The place
      // is the pool index itself, as empty places are not closed up.
      if (x >= 405 && k >= 0 && k < PARTY_SLOTS) m_.PickUser(k);
    }
  }

  // Turns the cues handed over by the match into sounds, damage numbers and new talk lines. It
  // runs after Advance, so a cue raised in this frame is heard and seen in the same frame.
  void Cues() {
    for (const DuelCue& c : m_.TakeCues()) {
      switch (c.kind) {
        case DuelCue::Sound:
          // The name "card" stands for no file of its own: the wave is looked up from the cue's
          // value. Other names are file names under the fight's sound folder.
          if (c.name == "card") {
            char wave[64];
            if (PlayGeneralPanelSound(wave, sizeof wave, c.value)) SoundManager.PlayWave(wave, 0);
          } else {
            PlayFightSound(c.name.c_str());
          }
          break;
        case DuelCue::Damage: {
          // The number appears on the half where the cue's side stands, x 600 for the right and
          // 200 for the left, with the 5 mirrored to match.
          const bool fromLeft = c.side == m_.rightSide;
          popups_.Spawn(c.value, fromLeft ? 600 : 200, 100, {35, fromLeft ? 5 : -5, -9, 0, -5});
          break;
        }
        case DuelCue::Voice: {
          const int32_t g = m_.f.side[c.side].general;
          const int32_t p = IsGeneralIndex(g) ? GeneralRecords[g].personality : 0;
          // Personalities 5 and 10 have voice files of their own: 27-28 against 23-26 for a shout,
          // 17-18 against 14-16 for a defeat, and 21-22 against 19-20 for other cues.
          const bool woman = p == 5 || p == 10;
          char n[16];
          if (c.name == "shout") std::snprintf(n, sizeof n, "%.2d", woman ? 27 + decor_.Below(2) : 23 + decor_.Below(4));
          else if (c.value == DUEL_DEFEATED) std::snprintf(n, sizeof n, "%.2d", woman ? 17 + decor_.Below(2) : 14 + decor_.Below(3));
          else std::snprintf(n, sizeof n, "%.2d", woman ? 21 + decor_.Below(2) : 19 + decor_.Below(2));
          PlayFightSound(n);
          break;
        }
        case DuelCue::Talk:
          // Replaces the opening lines with closing ones chosen by each fighter's state;
          // DrawBubbles shows them once the duel is over. A state other than defeated or fled
          // takes a "Win" line, so both sides get one in a fight that stopped undecided.
          for (int s = 0; s < 2; ++s) {
            const int32_t g = m_.f.side[s].general;
            const int32_t p = IsGeneralIndex(g) ? GeneralRecords[g].personality : 0;
            const int32_t st = m_.f.side[s].state;
            TalkLine(talkText_[s], sizeof talkText_[s],
                     st == DUEL_DEFEATED ? "Die" : st == DUEL_FLED ? "Run" : "Win", p, decor_);
          }
          break;
      }
    }
  }

  void Draw() {
    // Comes first so that a substitute's figure is loaded before anything of this frame is drawn.
    LoadFighters();
    A_SURFACE* s = &BackSurface;
    const DuelFight& f = m_.f;
    const int64_t t = f.now - m_.phaseStart;
    // Every frame is drawn whole (a pop-up leaves its clip behind).
    s->set_clip(nullptr);
    s->fill_rect(0, 0, 800, 600, 0x0842);
    if (f.phase == DUEL_INTRO) {
      // The backdrop opens at 55 ms a frame: 1100 ms shows frame 20, and from 1705 ms on it stays
      // at 31, the frame used for the rest of the duel.
      Frame(background_.Get(static_cast<int32_t>(std::min<int64_t>(t / 55, 31))), 0, 0);
    } else {
      Frame(background_.Get(31), 0, 0);
    }
    // The front picture drops in from above during the first 600 ms; at 200 ms it stands at -400.
    const int32_t slide = f.phase == DUEL_INTRO ? static_cast<int32_t>(-600 + std::min<int64_t>(t, 600)) : 0;
    Frame(&back_, 0, slide, 0);
    for (int side = 0; side < 2; ++side) DrawFighter(side, t);
    DrawHold();
    Frame(&cityName_, cityFrame_, 126, 413);
    // The banner frame is the master's index, 12 further on for side 0: master 3 uses frame 15 as
    // side 0 and frame 3 as side 1. This follows the side number, not the place on the screen.
    Frame(&bannersLeft_, f.sides[m_.leftSide].master + (m_.leftSide == 0 ? 12 : 0), 20, 400);
    Frame(&bannersRight_, f.sides[m_.rightSide].master + (m_.rightSide == 0 ? 12 : 0), 215, 400);
    Frame(&frames_, 0, 13, 10);
    Frame(&frames_, 1, 729, 10);
    for (int pos = 0; pos < 2; ++pos) {
      const int32_t g = f.side[pos == 1 ? m_.rightSide : m_.leftSide].general;
      if (IsGeneralIndex(g)) Frame(&sideFaces_[pos], GeneralRecords[g].portrait, kFaceX[pos], kFaceY);
    }
    DrawTop();
    DrawBubbles(t);
    DrawCards();
    // Comes after the fighters, bars and cards so that the numbers lie on top of them.
    popups_.TickDamageNumbers();
    s->set_clip(nullptr);
    if (hoverSlot_ >= 0 && m_.cardUiState == 0 && GameClock() - hoverSince_ >= 100) {
      A_FONT* font = Writer.CurrentFont();  // the card draws in its own font
      DrawMethodCard(1, f.sides[m_.localSide].warCards[hoverSlot_], 416 + 35 * hoverButton_ - 200, 515);
      Writer.SetFont(font);
      s->set_clip(nullptr);
    }
  }

 private:
  bool Frame(const PictureSet* set, int32_t n, int32_t x, int32_t y) { return Frame(SetFrame(set, n), x, y); }
  static bool Frame(const A_PIC_FRAME* p, int32_t x, int32_t y) { return p && p->draw_frame(&BackSurface, x, y); }

  // Counts only the duel cards, just as DrawCards does when it places the buttons; the two must
  // skip the same slots or a click would take a different card from the one seen. With a list of
  // -1, 20, 4, 7, button 0 is slot 2 and button 1 is slot 3. A button past the last card gives -1.
  int32_t SlotOfButton(int32_t k) const {
    int32_t n = 0;
    for (int slot = 0; slot < METHOD_SLOTS; ++slot) {
      const int32_t c = m_.f.sides[m_.localSide].warCards[slot];
      if (c < 0 || c >= kDuelCards) continue;
      if (n++ == k) return slot;
    }
    return -1;
  }

  void DrawFighter(int side, int64_t t) {
    const DuelFight& f = m_.f;
    const DuelFighter& x = f.side[side];
    const int pos = side == m_.rightSide ? 1 : 0;
    int32_t frame = kStandFrame;
    if (f.phase == DUEL_INTRO) {
      frame = static_cast<int32_t>(std::min<int64_t>(t / 55, kEntryFrames - 1));
    } else if (x.state == DUEL_DEFEATED || x.state == DUEL_FLED) {
      // The fall takes 90 ms a frame from the start of the phase: 450 ms shows frame 50, and from
      // 1080 ms the fallen picture stays.
      const int64_t k = t / 90;
      frame = k < kFallFrames ? kFallFirst + static_cast<int32_t>(k) : kFallenFrame;
    } else if (m_.strike[side].active) {
      // The step is capped so that a strike still active after its time holds its last picture.
      // With twelve steps, step 7 gives 7 * 6 / 12 = 3, which is frame 42 in the second strike.
      const int64_t k = std::min<int64_t>((f.now - m_.strike[side].start) / kStrikeFrameMs, kStrikeFrames - 1);
      frame = kStrikeFirst[m_.strike[side].anim] + static_cast<int32_t>(k * kStrikePictures / kStrikeFrames);
    }
    const A_PIC_FRAME* p = SetFrame(&figures_[side], frame);
    if (!p) return;
    const bool flash = f.now < m_.hitFlashUntil[side];
    // The flash of a hit goes before the counter stance, so a fighter under card 14 still shows
    // that he was struck.
    if (flash) {
      p->draw_frame_tint(&BackSurface, kFighterX[pos], kFighterY, 0x7FFF);
    } else if (x.effect[14]) {
      // The counter stance: a tint that pulses (0 to 150 and back, in steps of 20).
      const int32_t level = static_cast<int32_t>((GameClock() / 40) % 16);
      // Level 3 gives 60 * 31 / 150 = 12, and level 12 gives the same on the way back; the full
      // cycle lasts 16 * 40 = 640 ms. Putting the value in red and green alone makes the tint
      // yellow.
      const int32_t v = (level < 8 ? level : 15 - level) * 20 * 31 / 150;
      p->draw_frame_tint(&BackSurface, kFighterX[pos], kFighterY, static_cast<uint32_t>((v << 10) | (v << 5)));
    } else {
      p->draw_frame(&BackSurface, kFighterX[pos], kFighterY);
    }
  }

  void DrawHold() {
    const DuelHold& h = m_.hold;
    // Once the hold ends the effect pictures are freed, and the key is cleared with them so that
    // the same attack loads them again next time.
    if (h.kind == DuelHold::None) {
      if (effect_.frames) FreePictureSet(&effect_);
      effectKey_.clear();
      return;
    }
    const bool right = h.side == m_.rightSide;
    const int64_t t = m_.f.now - h.start;
    if (h.kind == DuelHold::Special) {
      const SpecialAttackLook& look = SpecialLook(h.specialKind);
      std::string key = std::string("fight\\effects\\") + look.file + (look.sided ? (right ? "right" : "left") : "");
      // The key is compared so that the set is loaded once for the attack and not on every frame.
      if (key != effectKey_) {
        if (effect_.frames) FreePictureSet(&effect_);
        LoadIfPresent(&effect_, key.c_str());
        effectKey_ = key;
      }
      Frame(&effect_, static_cast<int32_t>(std::min<int64_t>(t / kEffectFrameMs, look.frames - 1)), 0, 0);
      // The cut-in slides for 400 ms, from 1100 to 330 on the right and from -500 to 0 on the
      // left; halfway, at 200 ms, the right one is at 715.
      const int32_t x0 = right ? 1100 : -500, x1 = right ? 330 : 0;
      const int32_t x = static_cast<int32_t>(x0 + (x1 - x0) * std::min<int64_t>(t, 400) / 400);
      // The attacker's master in his cut-in (its frame places it on the screen's height).
      const int32_t master = m_.f.sides[h.side].master;
      // A master past the 16 with cut-ins, or a missing picture, falls back to the fighter's own
      // portrait; Frame returns false when it draws nothing, and that selects the second case.
      if (!(IsMasterIndex(master) && master < kMasterLights && Frame(&masterLight_, master + (right ? kMasterLights : 0), x, 0)))
        DrawPortrait(m_.f.side[h.side].general, x, 300);
      // The attack's name under the cut-in's band.
      Writer.DrawShadowText(SpecialAttackTable[m_.f.side[h.side].specialId >= 0 ? m_.f.side[h.side].specialId : 0].name,
                            right ? 500 : 180, 326, 0x7FE0, 0, 0);
    } else {
      // A card without a valid user gives -1, and DrawPortrait then draws nothing while the card
      // itself still appears.
      const int32_t user = h.user >= 0 && h.user < PARTY_SLOTS ? m_.f.sides[h.side].pool[h.user] : -1;
      const int32_t x0 = right ? 800 : -100, x1 = right ? 650 : 50;
      const int32_t x = static_cast<int32_t>(x0 + (x1 - x0) * std::min<int64_t>(t, 250) / 250);
      DrawPortrait(user, x, 300);
      Frame(&cards_, 2 * h.card + 81, right ? 560 : 160, 300);
      // The name waits until 350 ms, 100 ms after the portrait has finished its slide.
      if (t >= 350 && h.card >= 0 && h.card < WAR_METHOD_COUNT) {
        char name[32];
        a_copy_cut(name, sizeof name, WarMethodRecords[h.card].name);
        const std::vector<std::string> lines = WrapLines(name, 18);
        for (size_t k = 0; k < lines.size(); ++k)
          Writer.DrawShadowText(lines[k].c_str(), right ? 510 : 215, (right ? 300 : 302) + 20 * static_cast<int32_t>(k),
                                0x7FE0, 0, 0);
      }
    }
  }

  void DrawPortrait(int32_t g, int32_t x, int32_t y) {
    if (!IsGeneralIndex(g)) return;
    Frame(faces_.Get(GeneralRecords[g].portrait * 4 + 2), x, y);
  }

  void DrawTop() {
    const DuelFight& f = m_.f;
    A_SURFACE* s = &BackSurface;
    for (int pos = 0; pos < 2; ++pos) {
      const int side = pos == 1 ? m_.rightSide : m_.leftSide;
      const DuelFighter& x = f.side[side];
      char name[16] = {};
      // The buffer is longer than the copied field and starts as zeros, so the text ends even if
      // the field were full.
      std::memcpy(name, x.name, sizeof x.name);
      Writer.DrawShadowText(name, kNameX[pos], kNameY, 0x7FFF, 0, 0);
      // The bars move towards the real values a step each frame.
      shownHp_[side] = Towards(shownHp_[side], std::max(x.hp, 0));
      shownGauge_[side] = Towards(shownGauge_[side], x.gauge);
      // 150 HP fill the bar of 200 pixels, so 75 HP take 100. Higher values, possible with large
      // maxima or the skill 16 bonus, are cut to the bar's width when drawn.
      const int32_t hpW = std::clamp(kBarW * shownHp_[side] / 150, 0, kBarW + 60);
      const int32_t gW = std::clamp(kBarW * shownGauge_[side] / 100, 0, kBarW);
      // The gauge blinks when a special attack is due, and also while card 1 or 12 changes its
      // gain.
      const bool pulse = x.gauge > 99 || x.effect[1] || x.effect[12];
      const uint16_t gaugeColour = pulse && (GameClock() / 150) % 2 ? 0x7FFF : kGaugeColour;
      const int32_t bx = pos == 0 ? kBarX : kBarX + 501 - kBarW;
      s->fill_rect(bx, kBarY, kBarW, kBarH, kBarBack);
      // The left bar is fixed at its left edge and the right bar at its right edge, so both shrink
      // towards the outside of the screen.
      s->fill_rect(pos == 0 ? bx : bx + kBarW - std::min(hpW, kBarW), kBarY, std::min(hpW, kBarW), kBarH, kHpColour);
      s->fill_rect(bx, kBarY + 12, kBarW, 4, kBarBack);
      s->fill_rect(pos == 0 ? bx : bx + kBarW - gW, kBarY + 12, gW, 4, gaugeColour);
      // Shows the force used for the damage, so the effects of cards 5 and 7 are visible on the
      // plate at once.
      DrawForce(DuelForce(f, side), kForceX[pos]);
    }
  }

  void DrawBubbles(int64_t t) {
    const DuelFight& f = m_.f;
    const auto bubble = [&](int side, const char* text) {
      const int pos = side == m_.rightSide ? 1 : 0;
      Frame(&talk_, pos, kBubbleX[pos], kBubbleY);
      std::vector<std::string> lines = WrapLines(text, 18);
      for (size_t k = 0; k < lines.size(); ++k)
        Writer.DrawText(lines[k].c_str(), kBubbleX[pos] + 42, kBubbleY + 32 + 20 * static_cast<int32_t>(k), 0, 0);
    };
    if (f.phase == DUEL_TALK) {
      // The right side speaks first, or the left one if the match has swapped them, for one
      // second; then the other answers.
      const int first = m_.swapped ? m_.leftSide : m_.rightSide;
      bubble(t < 1000 ? first : 1 - first, talkText_[t < 1000 ? first : 1 - first]);
    } else if (f.phase == DUEL_FIGHTING) {
      for (int s = 0; s < 2; ++s)
        if (f.side[s].state == DUEL_ASLEEP) bubble(s, "ZZZZ");
    } else if (f.phase == DUEL_OVER) {
      const bool out0 = f.side[0].state == DUEL_DEFEATED || f.side[0].state == DUEL_FLED;
      const bool out1 = f.side[1].state == DUEL_DEFEATED || f.side[1].state == DUEL_FLED;
      // Side 1 counts as the winner only when side 0 alone is out; in other cases side 0 speaks
      // first. The first bubble lasts 1300 ms, or 1000 ms when both are out.
      const int winner = out0 && !out1 ? 1 : 0;
      const int64_t first = out0 && out1 ? 1000 : 1300;
      bubble(t < first ? winner : 1 - winner, talkText_[t < first ? winner : 1 - winner]);
    }
  }

  // The force in "fight\\sfdigit" digits, 12 pixels apart, in the middle of its plate.
  void DrawForce(int32_t force, int32_t x) {
    // A negative force is shown as 0. For 87 the two digits start at x + 14 - 12, so 2 pixels into
    // the plate; three digits start 4 pixels left of it.
    const int32_t value = std::max(force, 0);
    int32_t digits = 1;
    for (int32_t v = value; v >= 10; v /= 10) ++digits;
    DrawSpriteNumberFromLeft(&BackSurface, &forceDigits_, value, x + kForcePlateW / 2 - kForceStep * digits / 2, kForceY, 0,
                             kForceStep, 0);
  }

  static int32_t Towards(int32_t shown, int32_t real) {
    if (shown == real) return shown;
    // Moves a sixth of the remaining gap, so the bar slows down as it nears its value: from 100
    // towards 40 it goes to 90, then 82. The minimum of 1 makes it arrive instead of stopping when
    // the gap is below 6.
    const int32_t step = std::max(1, std::abs(real - shown) / 6);
    return shown < real ? std::min(real, shown + step) : std::max(real, shown - step);
  }

  static std::vector<std::string> WrapLines(const char* text, int per) {
    std::vector<std::string> out;
    const int n = static_cast<int>(std::strlen(text));
    for (int i = 0; i < n;) {
      int len = std::min(per, n - i);
      len = a_cut_length(text + i, len);
      // At least one byte is taken each time, otherwise a cut length of 0 would keep the loop
      // running for ever.
      if (len <= 0) len = 1;
      out.emplace_back(text + i, static_cast<size_t>(len));
      i += len;
    }
    return out;
  }

  void DrawCards() {
    // A watcher has no hand, and localSide below 0 must not reach the index on the next line.
    if (m_.localSide < 0 || m_.f.phase == DUEL_INTRO) return;
    const DuelSideRecord& d = m_.f.sides[m_.localSide];
    // The hand stays in sight all the fight: bright while a card may be chosen, dimmed otherwise,
    // and while the rival's sealing card holds it, the line that says so above it.
    const bool sealed = m_.f.side[m_.localSide].effect[4] != 0;
    const bool open = m_.CardUsable() && m_.cardUiState == 0;
    std::vector<int32_t> hand;
    for (int slot = 0; slot < METHOD_SLOTS; ++slot)
      if (d.warCards[slot] >= 0 && d.warCards[slot] < kDuelCards) hand.push_back(d.warCards[slot]);
    // A use is recognised by comparing the hand with the one drawn last: one card fewer, and the
    // first difference is the place left empty. From 3, 5, 7 to 3, 7 that is place 1, so the 7
    // starts 35 pixels to the right and slides in.
    if (hand.size() + 1 == shownHand_.size()) {
      // One card was used: the buttons right of it slide one place left.
      size_t used = 0;
      while (used < hand.size() && hand[used] == shownHand_[used]) ++used;
      slideFirst_ = static_cast<int32_t>(used);
      slideStart_ = GameClock();
    }
    // Must follow the comparison above, and stores the hand so that the slide starts once and not
    // again in the next frame.
    shownHand_ = hand;
    const uint32_t slid = GameClock() - slideStart_;
    // Half-way, after 75 ms, the offset is 35 * 75 / 150 = 17 pixels; after 150 ms it is 0.
    const int32_t slide = slid < kButtonSlideMs ? static_cast<int32_t>(kButtonStep * (kButtonSlideMs - slid) / kButtonSlideMs) : 0;
    int32_t k = 0;
    for (int slot = 0; slot < METHOD_SLOTS; ++slot) {
      const int32_t c = d.warCards[slot];
      if (c < 0 || c >= kDuelCards) continue;
      const bool chosen = slot == m_.cardSlot;
      const int32_t bx = kButtonX + kButtonStep * k + (k >= slideFirst_ ? slide : 0);
      // Each card has two pictures, the even one for the chosen card and the odd one for the
      // others: card 4 uses 88 or 89.
      if (const A_PIC_FRAME* p = SetFrame(&cards_, 2 * c + (chosen ? 80 : 81))) {
        if (open || chosen) p->draw_frame(&BackSurface, bx, kButtonY);
        else p->draw_frame_half(&BackSurface, bx, kButtonY);
      }
      ++k;
    }
    if (sealed && k > 0 && sealedLine_[0]) Writer.DrawShadowText(sealedLine_, kButtonX, kSealedLineY, 0x7FFF, 0, 0);
    // The row of possible users appears only after a card has been picked. Those who may not play
    // it are still shown, with the second portrait picture at half strength.
    if (m_.cardUiState != 1) return;
    for (int i = 0; i < PARTY_SLOTS; ++i) {
      const int32_t g = d.pool[i];
      if (!IsGeneralIndex(g)) continue;
      const int32_t x = 405 + 55 * i;
      const bool ok = m_.UserEligible(i);
      if (const A_PIC_FRAME* p = SetFrame(&portraits_, GeneralRecords[g].portrait * 2 + (ok ? 0 : 1))) {
        if (ok) p->draw_frame(&BackSurface, x, 461);
        else p->draw_frame_half(&BackSurface, x, 461);
      }
      // Maximum HP, HP and intelligence are drawn as three thin bars, one below the other, at 46
      // pixels for 200: a value of 100 takes 23.
      const int32_t bars[3] = {Generals.GetMaxHp(g, 1), Generals.GetHp(g, 1), Generals.GetIntelligence(g, 1)};
      for (int b = 0; b < 3; ++b)
        BackSurface.fill_rect(409 + 56 * i, 549 + 3 * b, 46 * std::clamp(bars[b], 0, 200) / 200, 2,
                              b == 0 ? 0x4210 : b == 1 ? kHpColour : 0x001F);
    }
  }

  DuelMatch& m_;
  // A set added here also needs its place in the destructor's list.
  PictureSet back_, talk_, frames_, bannersLeft_, bannersRight_, cards_, digits_, portraits_, sideFaces_[2],
      forceDigits_, masterLight_, cityName_, figures_[2], effect_;
  FramesOnDemand background_{"fight\\background"}, faces_{"interface\\general"};
  // Refers to digits_, which is declared earlier and therefore exists when this member is built.
  DamagePopupList popups_;
  std::string effectKey_;
  int32_t cityFrame_ = 0;
  int32_t loadedGeneral_[2] = {-2, -2};
  char talkText_[2][256] = {};
  char sealedLine_[128] = {};  // why the hand is dimmed while the rival's sealing card holds
  Decor decor_;
  int32_t shownHp_[2] = {}, shownGauge_[2] = {};
  int32_t hoverSlot_ = -1, hoverButton_ = -1;
  std::vector<int32_t> shownHand_;  // the card numbers of the buttons last drawn
  int32_t slideFirst_ = METHOD_SLOTS;  // the first button sliding (none yet)
  uint32_t slideStart_ = 0;
  uint32_t hoverSince_ = 0;
};

// The other machine through the message layer.
class NetDuelLink : public DuelLink {
 public:
  void SendReady() override { SendRoundReady(); }
  bool AllReady() override { return AllSidesReady(); }
  void SendRound(const DuelRoundState& r) override { SendDuelRound(r); }
  bool TakeRound(int32_t round, DuelRoundState* out) override { return TakeDuelRound(round, out); }
  // Compared at each call, so a change of the deciding seat takes effect at once.
  bool Deciding() override { return DuelNet.decidingSeat == OwnSeat; }
  void SendWatch(int32_t hp0, int32_t hp1) override { SendWatchHp(hp0, hp1); }
};

// Returns -1 when neither side is played on this machine, as for a watcher; if both are, side 1 is
// taken.
int LocalSideOf(const DuelSideRecord (&sides)[2]) {
  int local = -1;
  for (int s = 0; s < 2; ++s)
    if (DuelSidePlayedHere(sides[s].controller)) local = s;
  return local;
}

}  // namespace

int32_t FightDuel(int32_t warNamePicture, int32_t city, DuelSideRecord (&sides)[2], int32_t netDuel) {
  // Both ways of fighting read the special attack table, so it is loaded before the choice between
  // them.
  LoadSpecialAttackTable();
  if (!ShowBattles) {
    DuelFight f;
    SetUpDuelFight(f, sides, GameDuelDraw());
    ResolveDuelQuick(f);
    return EndDuelRules(f);
  }
  FullRedraw = 1;
  ClearDirtyRects();
  CursorVisible = 0;
  CursorFrame = 0;
  ResetInput();
  auto match = std::make_unique<DuelMatch>();
  DuelMatch& m = *match;
  NetDuelLink link;
  const int local = LocalSideOf(sides);
  // Clears the round table and the ready flags, so it has to come before Start, which receives the
  // link that reads them.
  if (NetGameFlag) BeginDuelNet(sides, local, netDuel != 0);
  m.Start(sides, GameDuelDraw(), local, netDuel != 0, NetGameFlag ? &link : nullptr);
  DuelScreen screen(m, warNamePicture, city);
  // Taken after the screen has loaded its pictures, so the loading time is not counted as part of
  // the intro.
  uint32_t last = GameClock();
  size_t logged = 0;
  while (!m.finished) {
    PollInput();
    if (NetGameFlag) {
      // A broken link leaves the loop with the fight unfinished; the code below still closes the
      // network state, restores the weapons and returns a result from the states as they stand.
      if (CheckNetLink()) break;
      for (int s = 0; s < 2; ++s) {
        const int32_t master = sides[s].master;
        // When a master's controller has turned to computer during the duel, the computer takes
        // over that side's cards and its seat is cleared. The flag set here makes this happen once
        // per side.
        if (!m.f.computerControlled[s] && IsMasterIndex(master) && MasterRecords[master].controller == CONTROL_COMPUTER) {
          m.f.computerControlled[s] = 1;
          m.sideLeft[s] = true;
          DuelNet.seat[s] = -1;
        }
      }
    }
    const uint32_t now = GameClock();
    m.Advance(static_cast<int64_t>(now - last));
    last = now;
    // The pointer stays hidden through the intro, and for watchers through the whole duel.
    if (m.f.phase != DUEL_INTRO && m.localSide >= 0) CursorVisible = 1;
    // Each round's numbers and card plays go to the log as they come (copies of a network duel
    // compare them).
    for (; logged < m.trace.size(); ++logged) a_log("[duel] %s", m.trace[logged].c_str());
    screen.Input();
    screen.Cues();
    screen.Draw();
    FullRedraw = 1;
    PresentFrame(&CursorPictures, CursorFrame);
  }
  if (NetGameFlag) EndDuelNet();
  for (; logged < m.trace.size(); ++logged) a_log("[duel] %s", m.trace[logged].c_str());
  // Needed after every shown fight, a broken-off one included, because it writes the exchanged
  // weapons back and takes the skill 16 bonus off the fighter's HP.
  const int32_t result = EndDuelRules(m.f);
  a_log("[duel] result %d after %d rounds (states %d %d)", result, m.f.round, m.f.side[0].state, m.f.side[1].state);
  CursorVisible = 1;
  FullRedraw = 1;
  return result;
}
