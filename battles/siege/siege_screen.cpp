/*
 * Draws a shown siege and lets the local player pick cards, while the rules stay in SiegeModel.
 * The constructor hangs callbacks on the model. Run then paces the battle: each due tick draws the
 * field, calls the model's Tick, and draws the missiles, numbers and panel over it. When the model
 * calls back for a talk, a card or a charge, that scene runs its own blocking frame loop inside
 * the callback, so the model stands still until it returns. A scene cut short by its time limit or
 * a lost link still applies its card or blow. The calls must come in the order constructor, model
 * SetUp, Prepare, Run, and the model must outlive the screen.
 */
#include "battles/siege/siege_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "a_lib/a_pic.h"
#include "battles/battle_records.h"
#include "battles/screens/battle_panels.h"
#include "battles/screens/battle_screen_kit.h"
#include "battles/screens/damage_popup.h"
#include "battles/siege/siege_cards.h"
#include "battles/siege/siege_run.h"
#include "battles/siege/siege_setup.h"
#include "board/board_globals.h"
#include "board/board_text.h"
#include "board/game_state.h"
#include "foundation/anim_motion.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "platform/platform.h"

namespace siege {

namespace {

constexpr const char* kCityTalk = "citywarpics\\citytalk.txt";
constexpr const char* kAngerTalk = "talk\\angertalk.txt";
// How long a talk line stays once its portrait has arrived, and how long a card scene goes on
// after the card has taken effect.
constexpr uint32_t kTalkMs = 1500;
constexpr int32_t kTextColour = 0;
// A scene that never reaches its end (a mover that never arrives) is cut after this long; the
// effect it carries is applied then, so the battle goes on the same.
constexpr uint32_t kSceneLimitMs = 12000;
constexpr int32_t kFieldColour = 0x2A06;  // under a missing ground picture

// The effect animation per city kind: last frame and the frame at which the charge strikes.
constexpr int32_t kEffectLast[3] = {37, 39, 49};
// Each trigger must stay within its kind's last frame. Charge compares the running frame with it,
// and a trigger that is never reached would leave the blow to the fallback after the loop. For
// kind 0 frames last at least 40 ms, so the blow falls about 13 * 40 = 520 ms in and the effect
// ends after about 38 * 40 = 1520 ms.
constexpr int32_t kEffectTrigger[3] = {12, 9, 22};

// Portrait slides: start and end per side.
constexpr int32_t kPortraitFrom[2][2] = {{800, 320}, {-100, 80}};
// Side 0 slides in from the right edge (800 to 670) and side 1 from the left (-100 to 30).
constexpr int32_t kPortraitTo[2][2] = {{670, 320}, {30, 80}};
constexpr int32_t kBubbleFrame[2] = {1, 0};
constexpr int32_t kBubbleAt[2][2] = {{440, 260}, {160, 55}};
constexpr int32_t kTalkTextAt[2][2] = {{470, 290}, {200, 88}};
constexpr int32_t kCardNameAt[2][2] = {{500, 300}, {240, 93}};

bool SetOnDisk(const char* name) {
  char pic[160];
  std::snprintf(pic, sizeof pic, "%s.pic1", name);
  return !plat::resolve_read(pic).empty();
}

// Loads a set when the game's files hold it; a missing set stays empty and draws nothing.
void SoftLoad(PictureSet* set, const char* name, int32_t first = -1, int32_t count = 0) {
  *set = PictureSet{};
  // The reset above drops the old frame pointer without freeing it, so a set that is already
  // filled has to go through SoftFree before it is loaded again.
  if (SetOnDisk(name)) LoadPictureSet(set, name, first, count);
}
// Clearing the set after the free makes a second call on it do nothing, and a set that was never
// loaded is accepted too.
void SoftFree(PictureSet* set) {
  if (set->frames != nullptr) FreePictureSet(set);
  *set = PictureSet{};
}

// The marking routines of the shared screens leave their clip on the back buffer: every drawing
// here starts from the whole screen.
void Blit(const PictureSet& set, int32_t frame, int32_t x, int32_t y) {
  BackSurface.set_clip(nullptr);
  if (const A_PIC_FRAME* f = SetFrame(&set, frame)) f->draw_frame(&BackSurface, x, y);
}
// Averaged half and half with black.
void BlitHalf(const PictureSet& set, int32_t frame, int32_t x, int32_t y) {
  BackSurface.set_clip(nullptr);
  if (const A_PIC_FRAME* f = SetFrame(&set, frame)) f->draw_frame_tint(&BackSurface, x, y, 0x0000);
}
// Blends the frame with one 15-bit colour (five bits each of red, green and blue), such as 0x7FFF
// for white or 0x03E0 for green.
void BlitTint(const PictureSet& set, int32_t frame, int32_t x, int32_t y, uint32_t tint) {
  BackSurface.set_clip(nullptr);
  if (const A_PIC_FRAME* f = SetFrame(&set, frame)) f->draw_frame_tint(&BackSurface, x, y, tint);
}
void BlitClipped(const PictureSet& set, int32_t frame, int32_t x, int32_t y, const A_RECT& clip) {
  const A_PIC_FRAME* f = SetFrame(&set, frame);
  // An empty clip means there is nothing to show, as for a bar of no length, so it returns before
  // touching the surface's clip.
  if (f == nullptr || clip.right <= clip.left || clip.bottom <= clip.top) return;
  BackSurface.set_clip(&clip);
  f->draw_frame(&BackSurface, x, y);
  BackSurface.set_clip(nullptr);
}

// A talk line of the key from a talk file: one of its lines drawn through the game's generator (no
// draw when the key has none: the text stays empty).
void PickTalkLine(char* out, size_t size, const char* file, const char* key) {
  out[0] = '\0';
  if (plat::resolve_read(file).empty()) return;  // no talk file: nobody speaks (no draw)
  // The lines are counted first because the count is the bound of the draw. How many numbers leave
  // the game's generator therefore depends on the talk files: one for a key with lines, none
  // otherwise.
  const int32_t n = TextReader.CountTalkLines(file, key, -1);
  if (n <= 0) return;
  char line[TEXT_LINE_MAX];
  TextReader.GetTalkLine(line, sizeof line, file, RandomBelow(static_cast<uint32_t>(n)), key, -1);
  std::snprintf(out, size, "%s", line);
}

// A text with a leading face digit: the face (0-3) and the text after it. A line that does not
// start with a digit keeps its first byte (it may be half of a two-byte character) and shows face 0;
// a digit past 3 is taken as 3.
int32_t FaceOf(const char* text, const char** rest) {
  *rest = text;
  if (text[0] < '0' || text[0] > '9') return 0;
  *rest = text + 1;
  // "2Charge" gives face 2 and the text "Charge", "7Charge" gives face 3, and "Charge" gives face
  // 0 with its text whole.
  return std::min(text[0] - '0', 3);
}

// True only in a network game whose link check reports something. The frame loops leave on it, and
// their code after the loop must then bring the model to the state the scene would have left.
bool NetOver() { return NetGameFlag != 0 && CheckNetLink() != 0; }

}  // namespace

// Picks whose angry lines a general uses. On a network machine that is not the host it is the
// first general with the same portrait; elsewhere it is the general himself. If generals 12 and 40
// share a portrait, the non-host reads 40's lines under the keys 024 and 025, the host under 080
// and 081.
int32_t AngerLineGeneral(int32_t g) {
  if (!IsGeneralIndex(g) || !NetGameFlag || HostFlag) return g;
  for (int32_t i = 0; i < GENERAL_COUNT; ++i)
    if (GeneralRecords[i].portrait == GeneralRecords[g].portrait) return i;
  return g;
}

// Everything the screen keeps between frames. The model's callbacks, the counters and the movers
// hold pointers to this object or into it, so it must stay at one address, which is why
// SiegeScreen keeps it on the heap.
struct SiegeScreenState {
  // The popup list takes the digits' picture set, so digits must stay declared before popups:
  // members are built in the order of their declaration, not in the order of this list.
  SiegeScreenState(SiegeModel& model, int32_t mapNumber, int32_t cityIndex)
      : m(model), map(mapNumber), city(cityIndex), kind(SiegeCityKind(cityIndex)),
        popups(const_cast<PictureSet*>(digits.set())) {}

  SiegeModel& m;
  // The kind indexes the three-entry effect tables and so must be 0 to 2; it also chooses pictures
  // and the charge's sound file.
  int32_t map, city, kind;
  // Pictures.
  PictureSet ground[2], back, masterRight, masterLeft, method, generalButtons, talkFrame, trapItems, smallInter,
      cityDigits, warName, effect, wallFlame, rockSmoke, mainFrame;
  PictureSet soldier[3];
  // Indexed 3 * side + lane, like the model's generals and trapUnits: side 1, lane 2 is entry 5.
  PictureSet traps[6], men[6];
  BattleDigits digits;
  DamagePopupList popups;
  // Animation intervals are drawn from this source and not from RandomBelow. The number of frames
  // differs from machine to machine, and drawing them from the game's generator would make its
  // sequence depend on the frame rate.
  DecorativeRandom decor{0x51e6e5u};
  // Panel.
  BouncingPoint panel;
  NumberCounter roundBar, wallCounter, soldierCounter[2];
  // The values the counters run through on their way to the real ones. The bar's value is its
  // right edge in panel pixels, with the left edge at 304, so 305 shows a single pixel.
  int32_t roundBarShown = 305, roundBarTarget = 305, wallShown = 0, soldiersShown[2] = {0, 0};
  int32_t master[2] = {0, 0};
  // Buttons of the local side.
  ButtonRecord cardButton[kCardSlots];
  // Set in Prepare for the slots that hold a siege card. A played card leaves its flag set, so
  // users of the buttons also check that the model's slot is not negative.
  bool hasCardButton[kCardSlots] = {};
  int32_t cardX[kCardSlots] = {}, cardY[kCardSlots] = {};
  // While a card slides, its mover writes straight into cardX and cardY, which drawing, hovering
  // and pressing all read.
  PointMover cardMover[kCardSlots];
  ButtonRecord poolButton[kPoolSlots];
  int32_t hoverSlot = -1;
  uint32_t hoverSince = 0;
  // Animations.
  int32_t wallFlameFrame = 0;
  uint32_t wallFlameMs = 0;
  int32_t glowLevel[6] = {}, glowDir[6] = {1, 1, 1, 1, 1, 1};
  uint32_t glowMs[6] = {};
  // Scenes.
  char talk[2][TEXT_LINE_MAX] = {};
  char cardName[2][32] = {};
  A_PIC_FRAME portrait;
  bool portraitLoaded = false;
  int32_t portraitX = 0, portraitY = 0;
  PointMover portraitMover;
  int32_t effectFrame = -1;  // -1: the effect does not play
  uint32_t effectMs = 0;
  // Points at a soldier block of the model and is set only for the length of Charge; DrawEffectAt
  // compares units with it by address.
  const SiegeUnit* effectAt = nullptr;
  FloatingNumber floating;
  bool inScene = false;
  bool wallFallen = false;  // the fallen wall's ground, from the wall's talk on
  // The scene now running, as the frame watcher gets it: -1 none, 0 talk, 1 card, 2 charge. The
  // counts in scenes use the same numbers.
  int32_t scene = -1;
  uint32_t frameNow = 0;  // the clock read once per frame for everything drawn in it
  std::function<void(int32_t)> watcher;
  // Counts.
  uint32_t frames = 0;
  int32_t scenes[3] = {0, 0, 0};
  uint32_t frameLimit = 0;

  // ---- Drawing --------------------------------------------------------------------------------
  void DrawGround(bool darkened) {
    const PictureSet& g = ground[m.wallDown || wallFallen ? 1 : 0];
    BackSurface.set_clip(nullptr);  // whatever a drawing routine left
    if (SetFrame(&g, 0) == nullptr) {
      // Halves each five-bit channel in one shift; the mask removes the bit that falls in from the
      // channel above. 0x2A06 (red 10, green 16, blue 6) becomes 0x1503 (5, 8, 3).
      BackSurface.fill_rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, darkened ? (kFieldColour >> 1) & 0x3DEF : kFieldColour);
      return;
    }
    if (darkened) {
      BlitHalf(g, 0, 0, 0);
    } else {
      Blit(g, 0, 0, 0);
    }
  }

  void DrawWallFlames(bool tick) {
    if (m.phase != 3) return;
    const uint32_t now = frameNow;
    // The unsigned difference stays right when the millisecond clock wraps round. The new start is
    // the present moment, so a long pause moves the flames on by one frame and does not make them
    // race to catch up.
    if (tick && now - wallFlameMs >= 100) {
      wallFlameMs = now;
      wallFlameFrame = (wallFlameFrame + 1) % 8;
    }
    Blit(wallFlame, wallFlameFrame, 0, 0);
  }

  // The index i is the general's place in the model's array and picks his picture set. His step is
  // clamped to the frames of his state, since a state may have fewer than the eight steps
  // AnimateGeneral counts.
  void DrawGeneral(const SiegeGeneralUnit& g, size_t i) {
    int32_t first = 0, last = 0;
    SiegeGeneralUnit::FramesFor(g.state, g.facing, &first, &last);
    Blit(men[i], first + std::clamp(g.animStep, 0, last - first), g.screenX, g.screenY);
  }

  void AnimateGeneral(SiegeGeneralUnit& g, uint32_t interval) {
    const uint32_t now = frameNow;
    // A state changed from outside starts its animation at the first frame, and that frame gets a
    // full interval of its own.
    if (g.animState != g.state) {
      g.animState = g.state;
      g.animStep = 0;
      g.animMs = now;
      return;
    }
    if (now - g.animMs < interval) return;
    g.animMs = now;
    if (++g.animStep > 7) {
      g.animStep = 0;
      // The attack plays once and then turns into standing in the model itself; Charge waits for
      // this change. At its interval of 200 ms the eight steps take at least 1600 ms.
      if (g.state == kAttacking) {
        g.state = kStanding;  // the charge's attack ends
        // Set together with the state, or the next pass would take the end of the attack for a
        // fresh change.
        g.animState = kStanding;
      }
    }
  }

  void DrawBlock(SiegeSoldierUnit& b) {
    const uint32_t now = frameNow;
    // The signed difference tells whether the end has passed even when the clock wraps between the
    // two moments. When both flashes are on, the hit's white wins over the reinforcement's green.
    if (b.hitFlash && static_cast<int32_t>(now - b.hitFlashEnd) >= 0) b.hitFlash = false;
    if (b.reinforceFlash && static_cast<int32_t>(now - b.reinforceFlashEnd) >= 0) b.reinforceFlash = false;
    int32_t frame = -1;
    if (b.state == kStanding) frame = b.StandingFrame();
    if (b.state == kWalking) frame = 45 * b.facing + b.walkingFrame;
    // A block that neither stands nor walks has no frame and is not drawn.
    if (frame < 0) return;
    const PictureSet& set = soldier[std::clamp(b.pictureKind, 0, 2)];
    if (b.hitFlash) {
      BlitTint(set, frame, b.screenX, b.screenY, 0x7FFF);
    } else if (b.reinforceFlash) {
      BlitTint(set, frame, b.screenX, b.screenY, 0x03E0);
    } else {
      Blit(set, frame, b.screenX, b.screenY);
    }
  }

  void AnimateBlock(SiegeSoldierUnit& b, uint32_t interval) {
    if (b.state != kWalking) return;
    const uint32_t now = frameNow;
    if (now - b.animMs < interval) return;
    b.animMs = now;
    ++b.walkingFrame;
    // Level 0 walks through frames 9, 10 and 11: the step to 12, a multiple of 4, goes back to 9.
    // A level that changes in mid-walk takes effect at that same point: from frame 10 with level
    // now 2 come 11 and then 17.
    if (b.walkingFrame % 4 == 0) b.walkingFrame = 4 * b.level + 9;
  }

  void DrawTrap(const SiegeTrapUnit& t, size_t i) {
    if (t.destroyed) return;
    const uint32_t now = frameNow;
    // The glow moves by 20 every 50 ms or more between 0 and 120, so one full swing up and down
    // takes at least 600 ms. The clamps below also turn the direction.
    if (t.glow && now - glowMs[i] >= 50) {
      glowMs[i] = now;
      glowLevel[i] += 20 * glowDir[i];
      if (glowLevel[i] >= 120) glowLevel[i] = 120, glowDir[i] = -1;
      if (glowLevel[i] <= 0) glowLevel[i] = 0, glowDir[i] = 1;
    }
    const int32_t g = glowLevel[i] + 50;
    // Puts the brightness, without its three lowest bits, into both green and red, which makes a
    // yellow. At level 0 the brightness is 50 and the tint 0x18C0; at level 120 it is 170 and the
    // tint 0x56A0.
    const uint32_t tint = static_cast<uint32_t>(((g * 4) & 0x03E0) | ((g << 7) & 0x7C00));
    int32_t frame = t.StaticFrame();
    const int32_t start = t.AnimationStart();
    const int32_t tickInRound = m.tick % kTicksPerRound;
    // In ticks 0 to 15 of a round the trap runs through eight frames of two ticks each, so tick 5
    // shows start + 2. For the rest of the round it rests on its static frame.
    if (t.mode != kModeStatic && start >= 0 && tickInRound <= 15) frame = start + tickInRound / 2;
    if (t.glow) {
      BlitTint(traps[i], frame, t.screenX, t.screenY, tint);
    } else {
      Blit(traps[i], frame, t.screenX, t.screenY);
    }
  }

  // Called right after each unit is drawn, so the effect covers its target while units of later
  // cells still cover the effect.
  void DrawEffectAt(const SiegeUnit* unit) {
    if (effectFrame < 0 || unit != effectAt || unit == nullptr) return;
    Blit(effect, effectFrame, unit->screenX, unit->screenY);
  }

  // The field in row-major order: each unit drawn, animated and (attackers) slid toward its cell.
  void DrawField(bool animateGenerals, bool animateBlocks, bool step) {
    DrawWallFlames(true);
    for (int32_t i = 0; i < kCells; ++i) {
      SiegeUnit* unit = m.grid.cells[static_cast<size_t>(i)];
      if (unit == nullptr) continue;
      // Each unit gets a new interval of 50 to 149 ms on every frame, so the figures do not move
      // in step with each other. Zero tells DrawUnit to hold the unit's frame.
      DrawUnit(unit, animateGenerals ? 50 + static_cast<uint32_t>(decor.Below(100)) : 0,
               animateBlocks ? 50 + static_cast<uint32_t>(decor.Below(100)) : 0);
      if (step && unit->side == 0 && m.marchSpeed >= 1 && m.marchSpeed <= 4) {
        unit->StepUnitOnScreen(frameNow, 0, 2 * m.marchSpeed, m.marchSpeed, m.tick);
      }
    }
  }

  // One unit; generalInterval / blockInterval 0: not animated.
  void DrawUnit(SiegeUnit* unit, uint32_t generalInterval, uint32_t blockInterval) {
    // The kind decides the cast, and the index comes from the unit's distance to the start of the
    // model's array. A general or trap in the grid must therefore be an element of m.generals or
    // m.trapUnits itself, not a copy.
    if (unit->kind == kGeneralUnit) {
      auto* g = static_cast<SiegeGeneralUnit*>(unit);
      const size_t i = static_cast<size_t>(g - m.generals.data());
      DrawGeneral(*g, i);
      if (generalInterval > 0) AnimateGeneral(*g, generalInterval);
    } else if (unit->kind == kSoldierUnit) {
      auto* b = static_cast<SiegeSoldierUnit*>(unit);
      DrawBlock(*b);
      if (blockInterval > 0) AnimateBlock(*b, blockInterval);
    } else {
      auto* t = static_cast<SiegeTrapUnit*>(unit);
      DrawTrap(*t, static_cast<size_t>(t - m.trapUnits.data()));
    }
    DrawEffectAt(unit);
  }

  void DrawMissiles(bool tickThem) {
    const uint32_t now = frameNow;
    for (SiegeMissile& missile : m.missiles) {
      // The three scenes ask for the movement here, because the model's Tick does not advance
      // while they run. The tick frame and the wait frame only draw what stands.
      if (tickThem) missile.Tick(m.tick, now);
      if (missile.done) continue;
      if (!missile.landed) {
        // The path has eight points, so a stone whose position lies outside 0 to 7 has no place to
        // be drawn. Once landed, its smoke stands at the last point.
        if (missile.position >= 0 && missile.position < 8) {
          Blit(trapItems, missile.DrawnFrame(), missile.pathX[missile.position], missile.pathY[missile.position]);
        }
      } else if (missile.smokeEnabled) {
        Blit(rockSmoke, missile.smokeFrame, missile.pathX[7], missile.pathY[7]);
      }
    }
    for (SiegeDebris& piece : m.debris) {
      if (tickThem) piece.Tick(20);
      Blit(trapItems, piece.frame, piece.point.x_, piece.point.y_);
    }
  }

  void DrawLane(int32_t s, int32_t l, int32_t x, int32_t y) {
    const SiegeLaneInput& lane = m.lanes[s][l];
    if (!lane.hasGeneral) return;
    const bool right = s == 0;
    const int32_t boxX = right ? 665 : 10;
    // Gives lane tops of 80, 158 and 236 on the right and 217, 295 and 373 on the left.
    const int32_t a = l == 0 ? (right ? 80 : 217) : (right ? 158 : 295) + 78 * (l - 1);
    // Offsets from the box's top: mark 26, skill 29, name 6, trap 53 (lane 0 as placed).
    const int32_t markDy = l == 0 ? 26 : 26, skillDy = l == 0 ? 29 : 29, nameDy = l == 0 ? 6 : 6;
    const int32_t trapDy = 53;
    Blit(smallInter, l == 0 ? 13 : 14, x + boxX, y + a);
    Blit(smallInter, kind + 15, x + boxX + 40, y + a + markDy);
    BackSurface.set_clip(nullptr);
    DrawSpriteNumber(&BackSurface, digits.set(), lane.troopSkill, x + boxX + 95, y + a + skillDy, 0, -10, 0);
    if (IsGeneralIndex(lane.general)) {
      Writer.DrawTextOn(GeneralNameText(lane.general).text, x + boxX + 38, y + a + nameDy + (right ? 0 : 1),
                        COLOUR_WHITE, &BackSurface);
    }
    const int32_t t = m.traps[s].traps[l];
    if (IsTrapIndex(t)) {
      // One byte longer than the record's name and zeroed, since a name that fills its field
      // carries no terminator.
      char name[sizeof TrapRecords[0].name + 1] = {};
      std::memcpy(name, TrapRecords[t].name, sizeof TrapRecords[t].name);
      Writer.DrawTextOn(name, x + boxX + 66, y + a + trapDy, COLOUR_WHITE, &BackSurface);
    }
  }

  // Draws the panel at its present bounce position and everything on it relative to that. The
  // scene flag keeps the generals of the pool from being picked while a scene runs; the cards stay
  // open as long as no card has been chosen.
  void DrawPanel(bool scene) {
    panel.TickBounce(20, 0.08f, 1.0f, 0);
    roundBar.SetCounterTarget(roundBarTarget, 2, 1, 5);
    roundBar.StepCounter(5);
    const int32_t x = panel.x_, y = panel.y_;
    Blit(back, 0, x, y);
    BlitClipped(cityDigits, 10, x + 304, y + 25, A_RECT(304, 25, std::max(304, roundBarShown), 40));
    // The bar shows 0.224 pixels for each point of the wall, cut to a whole number: 1000 points
    // give 224 pixels. The limit of 496 is what is left between 304 and the screen's right edge at
    // 800, and a negative wall counts as none.
    const int32_t wallPixels = static_cast<int32_t>(static_cast<double>(std::max(0, wallShown)) * 0.224);
    BlitClipped(cityDigits, 11, x + 304, y + 47, A_RECT(304, 30, 304 + std::min(wallPixels, 496), 70));
    Blit(warName, city, x + 126, y + 413);
    Blit(masterRight, master[0] + 12, x + 245, y + 400);
    Blit(masterLeft, master[1], x + 0, y + 400);
    for (int32_t s = 0; s < 2; ++s) {
      for (int32_t l = 0; l < kLanes; ++l) DrawLane(s, l, x, y);
    }
    DrawCardButtons(m.choiceState == 0);
    DrawPoolButtons(m.choiceState == 1 && !scene);
    DrawHover();
    BackSurface.set_clip(nullptr);  // the button and card routines leave theirs
  }

  // The damage numbers (their marking draws start from the whole screen).
  void Numbers() {
    BackSurface.set_clip(nullptr);
    popups.TickDamageNumbers();
  }

  // Steps the shown numbers toward the model's and writes the soldier counts. It has to follow
  // DrawPanel, whose background would otherwise cover the digits.
  void UpdateCounters() {
    wallCounter.SetCounterTarget(m.wall, 8, 5, 3);
    wallCounter.StepCounter(5);
    for (int32_t s = 0; s < 2; ++s) {
      soldierCounter[s].SetCounterTarget(m.soldiers[s], 1000, 180, 3);
      soldierCounter[s].StepCounter(5);
    }
    BackSurface.set_clip(nullptr);
    DrawSpriteNumber(&BackSurface, &cityDigits, soldiersShown[0], panel.x_ + 710, panel.y_ + 25, 0, -23, 0);
    DrawSpriteNumber(&BackSurface, &cityDigits, soldiersShown[1], panel.x_ + 170, panel.y_ + 25, 0, -23, 0);
  }

  void DrawCardButtons(bool interactive) {
    if (m.localSide < 0) return;
    const SiegeCardSide& cs = m.cardSide[m.localSide];
    for (int32_t k = 0; k < kCardSlots; ++k) {
      // A slot without a button, or whose card is gone, is passed over. The position is copied
      // anew on each frame because a slide may have moved it.
      if (!hasCardButton[k] || cs.cards[k] < 0) continue;
      cardButton[k].x = cardX[k];
      cardButton[k].y = cardY[k];
      DrawStateButton(&method, &cardButton[k], interactive ? 1 : 0, k == cs.chosenSlot ? 1 : 0, 0);
    }
  }

  void DrawStatBars(int32_t k, int32_t g) {
    const int32_t x = 409 + 56 * k;
    Blit(mainFrame, 0, x - 2, 547);
    // The highest value is drawn first and the present one over it at the same place and scale, so
    // the part left uncovered shows the loss.
    DrawValueBar(&BackSurface, &mainFrame, 1, x, 549, Generals.GetMaxHp(g, 1), 200);
    DrawValueBar(&BackSurface, &mainFrame, 2, x, 549, Generals.GetHp(g, 1), 200);
    DrawValueBar(&BackSurface, &mainFrame, 3, x, 552, Generals.GetIntelligence(g, 1), 200);
  }

  void DrawPoolButtons(bool selecting) {
    if (m.localSide < 0 || m.view == nullptr) return;
    const SiegeCardSide& cs = m.cardSide[m.localSide];
    for (int32_t k = 0; k < cs.poolCount && k < kPoolSlots; ++k) {
      const int32_t g = cs.pool[k];
      ButtonRecord& b = poolButton[k];
      // Prepare gives a general's button the frame 2 * portrait + 1, so the one before it is the
      // even frame of the same portrait. An empty slot has frame 0, and the limit keeps it from
      // going negative.
      const int32_t plain = std::max(0, b.frame - 1);
      // While a general is being chosen, those who may use the card are lit and show their bars.
      // Afterwards only the chosen one keeps them. The rest are drawn half dark.
      if (selecting && PlayerMayUseCard(*m.view, cs, g, cs.card)) {
        DrawStateButton(&generalButtons, &b, 1, 2, 0);
        DrawStatBars(k, g);
      } else if (!selecting && k == cs.chosenPool && g >= 0) {
        DrawStateButton(&generalButtons, &b, 0, 1, 0);
        DrawStatBars(k, g);
      } else {
        BlitHalf(generalButtons, plain, b.x, b.y);
      }
    }
  }

  int32_t CardSlotUnderMouse() const {
    if (m.localSide < 0) return -1;
    const SiegeCardSide& cs = m.cardSide[m.localSide];
    for (int32_t k = 0; k < kCardSlots; ++k) {
      if (hasCardButton[k] && cs.cards[k] >= 0 && MouseInRect(cardX[k], 562, cardX[k] + 35, 595)) return k;
    }
    return -1;
  }

  void DrawHover() {
    const int32_t k = CardSlotUnderMouse();
    const uint32_t now = frameNow;
    // Moving to another slot, or off the cards, restarts the wait; the large card appears once the
    // mouse has stayed 100 ms on one slot.
    if (k != hoverSlot) {
      hoverSlot = k;
      hoverSince = now;
      return;
    }
    if (k < 0 || now - hoverSince < 100) return;
    DrawMethodCard(1, m.cardSide[m.localSide].cards[k], cardX[k] - 200, 515);
  }

  // A frame while the round waits for the other machine: the field as it stands (nothing of the
  // model moves), the panel when asked, and the chat overlay.
  void WaitFrame(bool withPanel) {
    frameNow = GameClock();
    DrawGround(false);
    DrawField(true, true, false);
    DrawMissiles(false);
    Numbers();
    if (withPanel) {
      DrawPanel(inScene);
      UpdateCounters();
    }
    if (inScene) DrawPortrait();
    // Comes after all other drawing so that the chat lies on top of the field and the panel.
    UpdateNetChat();
    Present();
  }

  void Present() {
    // Called while the finished frame is still in the back buffer, so a watcher can look at
    // exactly what is about to be presented.
    if (watcher) watcher(scene);
    FullRedraw = 1;
    PresentFrame(&CursorPictures, CursorFrame);
    ++frames;
  }

  // ---- Scenes -----------------------------------------------------------------------------------
  void StartPortrait(int32_t side, int32_t frame, int32_t steps) {
    FreePortrait();
    // A portrait that cannot be loaded is only left undrawn. Its mover runs all the same, because
    // the scenes wait for the arrival before they show a text or apply a card.
    portraitLoaded = LoadPicture(&portrait, "interface\\general", frame) != 0;
    portraitMover.InitPointMover(&portraitX, &portraitY);
    portraitMover.SetMoverPosition(kPortraitFrom[side][0], kPortraitFrom[side][1]);
    portraitMover.SetMoveTarget(kPortraitTo[side][0], kPortraitTo[side][1], steps);
  }
  void FreePortrait() {
    if (portraitLoaded) FreePicture(&portrait);
    portraitLoaded = false;
  }
  void DrawPortrait() {
    BackSurface.set_clip(nullptr);
    if (portraitLoaded) portrait.draw_frame(&BackSurface, portraitX, portraitY);
  }
  void DrawBubble(int32_t side, const char* text, const int32_t at[2][2]) {
    Blit(talkFrame, kBubbleFrame[side], kBubbleAt[side][0], kBubbleAt[side][1]);
    if (text[0] != '\0') Writer.DrawWrappedText(text, at[side][0], at[side][1], 18, 20, kTextColour);
  }

  // Plays one spoken line as a blocking scene: the portrait slides in, then the bubble stands. A
  // lane without a general returns at once and is not counted as a scene.
  void ShowTalk(int32_t side, int32_t lane, uint32_t ms, const char* text, bool withPanel) {
    if (side < 0 || side > 1 || !m.lanes[side][lane].hasGeneral) return;  // nobody to speak
    ++scenes[0];
    inScene = true;
    scene = 0;
    const int32_t cursorWas = CursorVisible;
    CursorVisible = 0;
    int32_t saved[6];
    for (size_t i = 0; i < 6; ++i) {
      saved[i] = m.generals[i].state;
      // In phase 3 the generals stand still while someone speaks. Their states are saved and put
      // back after the loop however it ends, so the talk does not change what they were doing.
      if (m.phase == 3) m.generals[i].state = kStanding;
    }
    const char* shown = text;
    const int32_t face = FaceOf(text, &shown);
    StartPortrait(side, 4 * m.lanes[side][lane].portrait + face, 5);
    const uint32_t start = GameClock();
    uint32_t end = start + ms;
    bool arrived = false;
    for (;;) {
      const uint32_t now = GameClock();
      frameNow = now;
      if (static_cast<int32_t>(now - end) > 0 || now - start > kSceneLimitMs) break;
      PollInputOrPump(0);
      if (NetOver()) break;
      portraitMover.StepMover(5);
      DrawGround(false);
      DrawField(true, false, true);
      Numbers();
      DrawMissiles(true);
      if (withPanel) {
        DrawPanel(false);
        UpdateCounters();
      }
      DrawPortrait();
      if (portraitMover.AtTarget()) {
        // The time starts again at the moment of arrival, once. With 1500 ms and a portrait that
        // arrives after 300 ms, the scene ends at 1800 ms and the bubble disappears 150 ms
        // earlier, at 1650.
        if (!arrived) end = now + ms;
        arrived = true;
        if (static_cast<int32_t>(end - 150 - now) >= 0) DrawBubble(side, shown, kTalkTextAt);
      }
      Present();
    }
    if (m.phase == 3) {
      for (size_t i = 0; i < 6; ++i) m.generals[i].state = saved[i];
    }
    CursorVisible = m.localSide >= 0 ? 1 : cursorWas;
    FreePortrait();
    inScene = false;
    scene = -1;
  }

  // Plays a card as a scene and applies it exactly once: when the portrait arrives or, if the loop
  // was cut short before that, after it.
  void PlayCard(int32_t side, int32_t card) {
    ++scenes[1];
    inScene = true;
    scene = 1;
    SiegeCardSide& cs = m.cardSide[side];
    const int32_t user = cs.user;
    // Copied before the loop, so both places that apply the card pass the same value even if the
    // side's record changes during the scene.
    const int32_t value = cs.value;
    const int32_t portraitNumber = IsGeneralIndex(user) ? GeneralRecords[user].portrait : 0;
    StartPortrait(side, 4 * portraitNumber + 2, 10);
    cardName[side][0] = '\0';
    if (card >= 0 && card < WAR_METHOD_COUNT) {
      // The name fills its 12 bytes without a terminator when it is that long.
      const size_t n = strnlen(WarMethodRecords[card].name, sizeof WarMethodRecords[card].name);
      std::memcpy(cardName[side], WarMethodRecords[card].name, n);
      cardName[side][n] = '\0';
    }
    if (side == m.localSide && cs.chosenSlot >= 0) {
      // The cards to the right of the chosen one move one card's width left and close the gap: the
      // one at 451 goes to 416. Slots keep their numbers; only the places on the screen change.
      for (int32_t k = cs.chosenSlot + 1; k < kCardSlots; ++k) {
        if (!hasCardButton[k]) continue;
        cardMover[k].InitPointMover(&cardX[k], &cardY[k]);
        cardMover[k].SetMoveTarget(cardX[k] - 35, cardY[k], 3);
      }
    }
    const uint32_t start = GameClock();
    uint32_t end = 0;
    bool applied = false;
    for (;;) {
      const uint32_t now = GameClock();
      frameNow = now;
      // The applied flag is tested first because the end time means nothing until the card has
      // been applied.
      if (applied && static_cast<int32_t>(now - end) >= 0) break;
      if (now - start > kSceneLimitMs) break;
      PollInput();
      if (NetOver()) break;
      DrawGround(true);
      if (side == m.localSide) {
        for (PointMover& mover : cardMover) mover.StepMover(5);
      }
      portraitMover.StepMover(5);
      DrawWallFlames(true);
      for (SiegeUnit* unit : m.grid.cells) {
        if (unit != nullptr) DrawUnit(unit, 0, 0);
      }
      DrawMissiles(true);
      DrawPanel(true);
      Numbers();
      DrawPortrait();
      if (portraitMover.AtTarget()) {
        DrawBubble(side, cardName[side], kCardNameAt);
        if (!applied) {
          applied = true;
          // The scene goes on after the effect so that the card's name and the numbers it raised
          // can be seen.
          end = now + kTalkMs;
          char sound[32];
          if (PlayGeneralPanelSound(sound, sizeof sound, card)) SoundManager.PlayWave(sound, 1);
          ApplySiegeCard(m, side, card, value);
        }
      }
      UpdateCounters();
      Choice(true);
      Present();
      // Counts the blocks again after the card's losses, so the next frame's counters run toward
      // the new totals.
      m.CountSoldiers();
      // Choice returns before its own handling of a release when no local player chooses, so the
      // press is ended here as well.
      if (InputState.LeftButton == 2) EndPress();
    }
    if (!applied) ApplySiegeCard(m, side, card, value);  // cut short: the card still plays
    // Detaches the movers from the card places. The next card scene steps every mover but sets up
    // only some of them, and one still attached could go on moving its card.
    for (PointMover& mover : cardMover) mover.InitPointMover(nullptr, nullptr);
    FreePortrait();
    inScene = false;
    scene = -1;
  }

  // Plays a general's charge: the effect runs over the target, the blow falls at the trigger
  // frame, and the scene lasts until both the effect and the general's attack animation are done.
  // Without a target the effect and the blow count as done from the start and only the attack
  // animation is waited for.
  void Charge(int32_t side, int32_t lane, const SiegeSoldierUnit* target) {
    ++scenes[2];
    inScene = true;
    scene = 2;
    const int32_t g = m.lanes[side][lane].general;
    StartPortrait(side, 4 * m.lanes[side][lane].portrait + 2, 5);
    const int32_t last = kEffectLast[kind], trigger = kEffectTrigger[kind];
    effectFrame = target != nullptr ? 0 : -1;
    effectAt = target;
    effectMs = GameClock();
    // The voice and the effect's sound, then the angry line (its draw after the voice's).
    char file[64];
    const bool plainVoice = IsGeneralIndex(g) && Generals.HasDefaultVoice(g);
    // One number is drawn in either case: voices 20 to 22 for a general with the default voice, 23
    // or 24 for the others.
    const int32_t voice = plainVoice ? 20 + RandomBelow(3) : 23 + RandomBelow(2);
    std::snprintf(file, sizeof file, "citywarpics\\snd\\%.2d.wav", voice);
    SoundManager.PlayWave(file, 1);
    std::snprintf(file, sizeof file, "citywarpics\\snd\\02-%.1d.wav", kind);
    SoundManager.PlayWave(file, 1);
    char key[16];
    // Each general has two keys, 2 * number and the one after it: general 12 uses 024 or 025. The
    // number is drawn even when the talk file or the key is missing, so unlike PickTalkLine this
    // takes the same count of draws everywhere.
    std::snprintf(key, sizeof key, "%.3d", 2 * std::max(0, AngerLineGeneral(g)) + RandomBelow(2));
    talk[side][0] = '\0';
    if (!plat::resolve_read(kAngerTalk).empty() && TextReader.CountTalkLines(kAngerTalk, key, -1) > 0) {
      TextReader.GetTalkLine(talk[side], sizeof talk[side], kAngerTalk, 0, key, -1);
    }
    const char* line = talk[side];
    FaceOf(talk[side], &line);
    SiegeGeneralUnit& general = m.generals[static_cast<size_t>(3 * side + lane)];
    bool struck = target == nullptr;
    int32_t effectDone = target == nullptr ? 1 : 0;
    const uint32_t start = GameClock();
    for (;;) {
      const uint32_t now = GameClock();
      frameNow = now;
      if (effectDone != 0 && general.state != kAttacking) break;
      if (now - start > kSceneLimitMs) break;
      PollInput();
      if (NetOver()) break;
      portraitMover.StepMover(5);
      DrawGround(true);
      DrawWallFlames(true);
      // The generals are animated here and only drawn below, where both intervals are 0. Without
      // this the attack would never reach its end and the scene would run to its time limit.
      for (SiegeGeneralUnit& each : m.generals) AnimateGeneral(each, 200);
      for (SiegeUnit* unit : m.grid.cells) {
        if (unit != nullptr) DrawUnit(unit, 0, 0);
      }
      if (effectFrame >= 0 && now - effectMs >= 40) {
        effectMs = now;
        // The test comes before the frame is moved on, so the blow falls as the trigger frame
        // ends. The flag keeps it to a single blow.
        if (effectFrame == trigger && !struck) {
          struck = true;
          // The blow changes the model and returns its sum, which rises from the target as a
          // negative number.
          const int32_t sum = m.ChargeBlow(target, m.chargeKills);
          floating.SetupFloatingNumber(const_cast<PictureSet*>(digits.set()), -sum, 0, 1);
          floating.StartFloatingNumber(target->screenX + 30, target->screenY);
          floating.SetMoveTarget(target->screenX + 30, target->screenY - 50, 10);
        }
        if (++effectFrame > last) {
          effectFrame = -1;
          effectDone = 1;
        }
      }
      DrawMissiles(true);
      Numbers();
      DrawPanel(true);
      Choice(true);
      UpdateCounters();
      BackSurface.set_clip(nullptr);
      if (struck && target != nullptr) floating.TickFloatingNumber(100, 10, 1, 35);
      if (portraitMover.AtTarget()) DrawBubble(side, line, kTalkTextAt);
      DrawPortrait();
      Present();
    }
    if (!struck) m.ChargeBlow(target, m.chargeKills);  // cut short: the blow still falls
    // A scene that was cut short leaves the general in mid-attack; he is put back to standing so
    // that the battle does not go on with him still attacking.
    if (general.state == kAttacking) general.state = kStanding;
    effectFrame = -1;
    effectAt = nullptr;
    floating.active_ = 0;
    FreePortrait();
    inScene = false;
    scene = -1;
  }

  // ---- The local player's choice ---------------------------------------------------------------
  void Choice(bool scene) {
    // On automatic play the computer chooses this side's cards.
    if (m.localSide < 0 || m.computer[m.localSide]) return;
    // The left button's value 1 is handled as a press and 2 as its release. With choiceState 0 a
    // press picks a card, with 1 a general to use it.
    if (InputState.LeftButton == 1) {
      if (m.choiceState == 0) {
        int32_t pressed = -1;
        const SiegeCardSide& cs = m.cardSide[m.localSide];
        for (int32_t k = 0; k < kCardSlots && pressed < 0; ++k) {
          if (!hasCardButton[k] || cs.cards[k] < 0) continue;
          if (PressRect(cardX[k], 562, cardX[k] + 35, 595)) pressed = k;
        }
        if (LocalPressCard(m, pressed)) SoundManager.PlaySoundEffect(0, 0);
      } else if (m.choiceState == 1 && !scene) {
        const SiegeCardSide& cs = m.cardSide[m.localSide];
        int32_t pressed = -1;
        for (int32_t k = 0; k < cs.poolCount && k < kPoolSlots && pressed < 0; ++k) {
          const ButtonRecord& b = poolButton[k];
          const A_PIC_FRAME* f = SetFrame(&generalButtons, b.frame);
          // A missing picture leaves an area of 50 by 80, so the general can still be chosen.
          const int32_t w = f != nullptr ? f->width : 50, h = f != nullptr ? f->height : 80;
          if (PressRect(b.x, b.y, b.x + w, b.y + h) && m.view != nullptr &&
              PlayerMayUseCard(*m.view, cs, cs.pool[k], cs.card)) {
            pressed = k;
          }
        }
        if (LocalPressPool(m, pressed)) SoundManager.PlaySoundEffect(0, 0);
      }
    } else if (InputState.LeftButton == 2) {
      EndPress();
    }
    // The right button takes back a chosen card while its general is still to be picked, during a
    // scene too.
    if ((InputState.RightButton == 1 || InputState.RightButton == 2) && m.choiceState == 1) LocalCancelCard(m);
  }

  // ---- Talk lines ---------------------------------------------------------------------------------
  void PickPair(const char* key0, const char* key1) {
    // The lines are drawn for side 0 first, and a side without a general in lane 0 draws nothing.
    // With personality 3 the opening keys are Batk03 and Bhold03.
    for (int32_t s = 0; s < 2; ++s) {
      talk[s][0] = '\0';
      if (!m.lanes[s][0].hasGeneral) continue;  // no speaker
      char key[24];
      std::snprintf(key, sizeof key, s == 0 ? key0 : key1, m.lanes[s][0].personality);
      PickTalkLine(talk[s], sizeof talk[s], kCityTalk, key);
    }
  }

  void OnTalk(SiegeTalk when) {
    switch (when) {
      case SiegeTalk::kOpening:
        // The opening lines are only chosen here; Run shows them after the march.
        PickPair("Batk%.2d", "Bhold%.2d");
        break;
      case SiegeTalk::kWallDown:
        // Set before the lines are shown, so the broken ground already lies behind both speakers.
        wallFallen = true;
        PickPair("attack%.2d", "defend%.2d");
        ShowTalk(0, 0, kTalkMs, talk[0], true);
        ShowTalk(1, 0, kTalkMs, talk[1], true);
        break;
      case SiegeTalk::kEnd: {
        // Result 0 means the attacker, side 0, has won. Both lines are picked in the order of the
        // sides before either is shown, and then the winner speaks first.
        const int32_t winner = m.result == 0 ? 0 : 1, loser = 1 - winner;
        char key[24];
        for (int32_t s = 0; s < 2; ++s) {
          talk[s][0] = '\0';
          if (!m.lanes[s][0].hasGeneral) continue;
          std::snprintf(key, sizeof key, s == winner ? "win%.2d" : "lose%.2d", m.lanes[s][0].personality);
          PickTalkLine(talk[s], sizeof talk[s], kCityTalk, key);
        }
        ShowTalk(winner, 0, kTalkMs, talk[winner], true);
        ShowTalk(loser, 0, kTalkMs, talk[loser], true);
        break;
      }
    }
  }

  void OnNumber(SiegeNumber what, int32_t value, int32_t x, int32_t y) {
    switch (what) {
      case SiegeNumber::kWallBonus:
        popups.Spawn(value, x, y, POPUP_WALL_BONUS);
        break;
      case SiegeNumber::kReinforcement:
        popups.Spawn(value, x, y, POPUP_REINFORCEMENT);
        break;
      case SiegeNumber::kCardLoss:
        popups.Spawn(value, x, y, POPUP_CARD_LOSS);
        break;
      case SiegeNumber::kFireLoss:
        popups.Spawn(value, x, y, POPUP_FIRE_LOSS);
        break;
    }
  }

  // ---- Pictures ---------------------------------------------------------------------------------
  void Load() {
    SoftLoad(&ground[0], "citywarpics\\ground");
    SoftLoad(&ground[1], "citywarpics\\ground2");
    SoftLoad(&back, "citywarpics\\back");
    SoftLoad(&masterRight, "citywarpics\\masterright");
    SoftLoad(&masterLeft, "citywarpics\\masterleft");
    SoftLoad(&method, "interface\\method");
    SoftLoad(&generalButtons, "man\\general");
    SoftLoad(&talkFrame, "citywarpics\\talkframe");
    SoftLoad(&trapItems, "citywarpics\\trapitems");
    SoftLoad(&smallInter, "citywarpics\\smallinter");
    SoftLoad(&cityDigits, "citywarpics\\citydigits");
    char name[64];
    std::snprintf(name, sizeof name, "city\\warname%.3d", std::clamp(map, 0, 999));
    SoftLoad(&warName, name);
    std::snprintf(name, sizeof name, "citywarpics\\fieldwareffect%.1d", kind + 2);
    SoftLoad(&effect, name);
    SoftLoad(&wallFlame, "citywarpics\\wallflame");
    for (int32_t k = 0; k < 3; ++k) {
      std::snprintf(name, sizeof name, "citywarpics\\soldier%.1d", k);
      SoftLoad(&soldier[k], name);
    }
    SoftLoad(&rockSmoke, "citywarpics\\rocksmoke");
    // Frames 58 to 61 are needed, so the file must hold more than 61. In the loaded set they are
    // numbered 0 to 3, as DrawStatBars uses them.
    if (SetOnDisk("interface\\mainframe") && a_pic_frame_count("interface\\mainframe") > 61) {
      LoadPictureSet(&mainFrame, "interface\\mainframe", 58, 4);
    }
  }

  // Kept apart from Load because it needs the generals and traps that the model's SetUp has
  // placed, while Load runs in the constructor before that.
  void LoadUnitPictures() {
    char name[64];
    for (size_t i = 0; i < 6; ++i) {
      const int32_t s = static_cast<int32_t>(i / 3), l = static_cast<int32_t>(i % 3);
      // The upper limit keeps the number to the three digits of the file names; a portrait outside
      // the range leaves the general without a picture.
      if (m.generalPlaced[i] && m.lanes[s][l].portrait >= 0 && m.lanes[s][l].portrait < 1000) {
        std::snprintf(name, sizeof name, "warman\\man%.3d", m.lanes[s][l].portrait);
        SoftLoad(&men[i], name);
      }
      if (m.trapPlaced[i] && IsTrapIndex(m.trapUnits[i].trap)) {
        std::snprintf(name, sizeof name, "citywarpics\\trap%.2d", m.trapUnits[i].trap);
        SoftLoad(&traps[i], name);
      }
    }
  }

  void FreeAll() {
    for (PictureSet* set : {&ground[0], &ground[1], &back, &masterRight, &masterLeft, &method, &generalButtons,
                            &talkFrame, &trapItems, &smallInter, &cityDigits, &warName, &effect, &wallFlame,
                            &rockSmoke, &mainFrame, &soldier[0], &soldier[1], &soldier[2]}) {
      SoftFree(set);
    }
    for (size_t i = 0; i < 6; ++i) {
      SoftFree(&traps[i]);
      SoftFree(&men[i]);
    }
    FreePortrait();
  }
};

std::function<void(SiegeScreen&)> SiegeScreenOpened;

SiegeScreen::SiegeScreen(SiegeModel& model, int32_t map, int32_t city)
    : s_(std::make_unique<SiegeScreenState>(model, map, city)) {
  // The callbacks hold this plain pointer, so they must not be called after the state is gone; the
  // destructor takes them off the model first.
  SiegeScreenState* st = s_.get();
  model.talk = [st](SiegeTalk when, const SiegeModel&) { st->OnTalk(when); };
  model.playCard = [st](SiegeModel&, int32_t side, int32_t card) { st->PlayCard(side, card); };
  model.charge = [st](SiegeModel&, int32_t side, int32_t lane, const SiegeSoldierUnit* target) {
    st->Charge(side, lane, target);
  };
  model.number = [st](SiegeNumber what, int32_t value, int32_t x, int32_t y) { st->OnNumber(what, value, x, y); };
  model.sound = [](const char* file) { SoundManager.PlayWave(file, 1); };
  st->Load();
}

// Unhooks the model before the pictures are freed, so it can still be used after the screen:
// RunSiegeBattle reads its result once the screen has closed.
SiegeScreen::~SiegeScreen() {
  SiegeModel& m = s_->m;
  m.talk = nullptr;
  m.playCard = nullptr;
  m.charge = nullptr;
  m.number = nullptr;
  m.sound = nullptr;
  s_->FreeAll();
  CursorVisible = 1;
  FullRedraw = 1;
}

// Needs a model that is already set up: it copies the wall, the soldier counts, the cards and the
// pool as they stand, so the counters start at the true values and do not run up from zero.
void SiegeScreen::Prepare() {
  SiegeScreenState& st = *s_;
  SiegeModel& m = st.m;
  st.LoadUnitPictures();
  st.panel.InitBounce(0, -400, 0);
  st.panel.damping_ = 0.95f;
  st.panel.SetBounceVelocity(0, 0);
  st.roundBar.InitNumberCounter(&st.roundBarShown);
  st.wallShown = m.wall;
  st.wallCounter.InitNumberCounter(&st.wallShown);
  for (int32_t s = 0; s < 2; ++s) {
    st.soldiersShown[s] = m.soldiers[s];
    st.soldierCounter[s].InitNumberCounter(&st.soldiersShown[s]);
    st.master[s] = std::clamp(SiegeSetup.sides[s].master, 0, 15);
  }
  if (m.localSide >= 0) {
    const SiegeCardSide& cs = m.cardSide[m.localSide];
    int32_t i = 0;
    for (int32_t k = 0; k < kCardSlots; ++k) {
      const int32_t c = cs.cards[k];
      // Only siege cards get a button, and i counts the buttons made. With siege cards in slots 0
      // and 2 and another kind in slot 1, the two buttons stand side by side at 416 and 451.
      if (c < 0 || m.view == nullptr || m.view->Card(c).type != kSiegeCardType) continue;
      st.cardButton[k] = MakeButton(416 + 35 * i, 562, 2 * c + 81, BUTTON_CARD, 2, 100);
      st.cardX[k] = 416 + 35 * i;
      st.cardY[k] = 562;
      st.hasCardButton[k] = true;
      ++i;
    }
    for (int32_t k = 0; k < kPoolSlots; ++k) {
      const int32_t g = cs.pool[k];
      const int32_t p = IsGeneralIndex(g) ? GeneralRecords[g].portrait : -1;
      st.poolButton[k] = MakeButton(405 + 55 * k, 461, p >= 0 ? 2 * p + 1 : 0, BUTTON_PORTRAIT, 2, 100);
    }
  }
  ResetStateButtons();
}

// Runs one tick of the rules between two halves of drawing. The field is drawn before the Tick,
// the missiles, numbers and panel after it, so these show what the tick has just changed.
void SiegeScreen::DrawFrameOfTick() {
  SiegeScreenState& st = *s_;
  SiegeModel& m = st.m;
  st.frameNow = GameClock();
  st.DrawGround(false);
  m.CountSoldiers();
  st.DrawField(true, true, true);
  // The product is taken before the divisions so that the whole-number steps stay fine. After
  // eleven full rounds the bar has grown by 224 pixels, to 529.
  st.roundBarTarget = 305 + (224 * m.tick / kTicksPerRound) / 11;
  // Set before the Tick, so the rules work with the same moment as the frame drawn around them.
  m.clockMs = st.frameNow;
  m.Tick();  // the rules of the tick, with its scenes
  SiegePhase = m.phase;
  SiegeTick = m.tick;
  st.DrawMissiles(false);
  st.Numbers();
  st.DrawPanel(false);
  st.UpdateCounters();
}

void SiegeScreen::HandleChoiceInput(bool inScene) { s_->Choice(inScene); }
void SiegeScreen::DrawWaitFrame(bool panel) { s_->WaitFrame(panel); }

uint32_t SiegeScreen::FramesPresented() const { return s_->frames; }
void SiegeScreen::SetFrameWatcher(std::function<void(int32_t)> watcher) { s_->watcher = std::move(watcher); }
int32_t SiegeScreen::ScenesPlayed(int32_t kind) const { return kind >= 0 && kind < 3 ? s_->scenes[kind] : 0; }

// Plays the siege from the opening march to its end. A frame limit other than 0 stops the main
// loop after that many passes; the march and the opening talk are not counted.
void SiegeScreen::Run(uint32_t frameLimit) {
  SiegeScreenState& st = *s_;
  SiegeModel& m = st.m;
  CursorVisible = 0;
  ResetInput();
  FullRedraw = 1;
  ClearDirtyRects();
  // The opening march: everyone two columns on, drawn until the attackers' first general stands.
  m.OpeningMarch();
  const uint32_t marchStart = GameClock();
  for (;;) {
    PollInputOrPump(0);
    if (NetOver()) return;
    st.frameNow = GameClock();
    st.DrawGround(false);
    st.DrawField(true, true, true);
    // Without a general in the attackers' lane 0 there is nobody to wait for, and the march ends
    // on the first pass.
    const bool walking = m.generalPlaced[0] && m.generals[0].state == kWalking;
    if (!walking || GameClock() - marchStart > kSceneLimitMs) break;
    st.Present();
  }
  st.ShowTalk(0, 0, kTalkMs, st.talk[0], false);
  st.ShowTalk(1, 0, kTalkMs, st.talk[1], false);
  ApplySiegeSkill(m, 1, 1);
  ApplySiegeSkill(m, 1, 2);
  if (m.localSide >= 0) CursorVisible = 1;
  uint32_t next = GameClock();
  uint32_t passes = 0;
  while (!m.Over()) {
    if (frameLimit != 0 && passes++ >= frameLimit) break;
    PollInput();
    if (NetOver()) break;
    const uint32_t now = GameClock();
    st.frameNow = now;
    // Drawing a new frame and ticking happen only when a tick is due. On the passes between, only
    // the input is read and the last picture is presented again.
    if (static_cast<int32_t>(now - next) > 0) {
      // The next tick is set from the present time and not from the last due time, so a delay is
      // not made up by a burst of ticks. It is set before the tick runs, so after a long scene the
      // next tick is due at once, but only one.
      next = GameClock() + BattlePaceMs(static_cast<uint32_t>(kTickMs));
      DrawFrameOfTick();
    }
    st.Choice(false);
    st.Present();
  }
}

}  // namespace siege
