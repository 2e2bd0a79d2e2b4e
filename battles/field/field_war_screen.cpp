/*
 * Plays a field war on the screen by standing between the model and the player. Run drives the
 * model at a fixed pace, and the model calls back into the view methods, which start sounds, talk
 * and effects. Several of those callbacks hold the battle by looping over input and drawing until
 * their time is up, so the model waits inside its own step. Drawing reads the model afresh each
 * frame and adds only short-lived state such as falling men, effects and the open talk. Control
 * flows back through the local player's order, a card and then a general from the pool.
 */
#include "battles/field/field_war_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "battles/battle_records.h"
#include "battles/field/field_war_net.h"
#include "battles/field/field_war_run.h"
#include "battles/screens/battle_panels.h"
#include "battles/screens/battle_screen_kit.h"
#include "board/board_globals.h"
#include "board/board_text.h"
#include "board/game_state.h"
#include "board/rules/rules.h"
#include "board/turn/board_chat.h"
#include "foundation/game_clock.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"

namespace {

constexpr uint32_t kTickMs = 40;
// Ten ticks make one step of the model, so at the plain 40 ms tick a step comes about every 400
// ms. BattlePaceMs sets the tick really used.
constexpr int kTicksPerStep = 10;
constexpr int32_t kOrderX = 404, kOrderY = 460, kOrderW = 396, kOrderH = 140;
constexpr int32_t kPanelW = 91, kPanelH = 68;
constexpr int32_t kPanelX[2] = {8, 701}, kPanelY = 36;  // the field's top corners, clear of the talk
constexpr int32_t kCardX = 415, kCardStep = 35, kCardY = 562;
constexpr int32_t kPoolX = 404, kPoolStep = 56, kPoolY = 460;
constexpr int32_t kFaceX[2] = {137, 563}, kFaceY = 78;
constexpr int32_t kBubbleX[2] = {238, 353}, kBubbleY = 83;
constexpr uint32_t kHoverMs = 100;
// Frames of "fieldwar\fieldwar".
constexpr int32_t kFrameOrderPanel = 0, kFrameGeneralPanel = 1, kFrameMine = 2, kFrameHpBar = 3, kFrameEndMark = 4,
                  kFrameChosenCard = 5, kFrameUserMark = 6, kFrameLowerLeft = 8;
// The area below the field, left of the order panel: the city's picture between the two sides'
// war banners ("fieldwar\fieldmaster" 16 + master the city's, 32 + master the attacker's).
constexpr int32_t kLowerY = 458, kCityPictureX = 114, kCityPictureY = 476;
// The picture bases are indexed by side, 0 the attacker and 1 the city, while the x values are
// indexed by the position as drawn.
constexpr int32_t kWarBannerX[2] = {0, 286}, kWarBannerY = 466, kWarBanner[2] = {32, 16};
// The formation offsets of a troop's men from its cell's anchor.
constexpr int32_t kManX[9] = {0, -6, 6, -12, 0, 12, -6, 6, 0};
constexpr int32_t kManY[9] = {0, 3, 3, 6, 6, 6, 9, 9, 12};
constexpr const char* kAngerTalk = "talk\\angertalk.txt";
constexpr const char* kFieldAttackKey = "10";
// Indexed by the model's talk key, so the order must match the key values 0 to 7. TALK_ANGER takes
// another path in Talk.
const char* const kTalkWords[8] = {"Batk", "Bhold", "Settrap", "Intrap", "Nohp", "Win", "Lose", "Draw"};

// A set the game does not ship stays empty and draws nothing (no box).
void LoadIfShipped(PictureSet* set, const char* name, int32_t first, int32_t count) {
  // Tests for the .pic1 file itself, while the loader gets the name without the extension.
  char path[64];
  std::snprintf(path, sizeof path, "%s.pic1", name);
  if (FileExists(path)) LoadPictureSet(set, name, first, count);
}

// The field war's own wave files.
void PlayFieldWarSound(int n) {
  char path[32];
  std::snprintf(path, sizeof path, "fieldwar\\%.2d.wav", n);
  SoundManager.PlayWave(path, 0);
}

// A tactic card's sound group.
int TacticSoundGroup(int32_t card) {
  static const int8_t groups[40] = {0, 1, 1, 1, 3, 3, 4, 3, 1, 1, 1, 3, 3, 3, 3, 3, 0, 0, 0, 0,
                                    2, 1, 1, 1, 1, 2, 2, 2, 0, 0, 0, 1, 4, 4, 1, 4, 2, 2, 2, -1};
  return card >= 0 && card < 40 ? groups[card] : -1;
}

// A man who has just fallen: his place on the screen, the soldier set to draw from and the clock
// time the fall began.
struct Falling {
  int32_t x, y, kind;
  uint32_t start;
};

// One running animation. It starts at x, y and drifts by dx, dy over its whole length; effects
// that stay in place have both at 0.
struct Effect {
  int set;  // 0 explosion, 1 arrow, 2 sweep
  int32_t x, y, dx, dy;
  uint32_t start, frameMs;
};

class FieldWarScreen : public FieldWarView {
 public:
  FieldWarScreen(FieldWarModel& m, int32_t city) : m_(m) {
    // The side played here (the city's when both are), and this machine's side on the right: the
    // city's when it is played here, else the attacker's. The model holds the same positions on
    // every machine, so the field is turned round when that side stands at position 0.
    for (int s = 1; s >= 0 && local_ < 0; --s)
      if (m.controller[m.PositionOf(s)] == CONTROL_LOCAL) local_ = m.PositionOf(s);
    const int right = m.controller[m.PositionOf(1)] == CONTROL_LOCAL ? 1 : 0;
    // If side 1 is local and stands at position 0, mirror_ is true and Shown(0) gives 1, the
    // right-hand place.
    mirror_ = m.PositionOf(right) == 0;
    // Seeded from the city alone, so the decorative choices neither use nor disturb the battle's
    // own random draws.
    rng_ = 0x5EED1234u ^ static_cast<uint32_t>(city * 2654435761u);
    city_ = city;
    char cityPictures[32];
    std::snprintf(cityPictures, sizeof cityPictures, "city\\warname%.3d", std::clamp(GameState.map, 0, 999));
    LoadIfShipped(&cityPicture_, cityPictures, -1, 0);
    LoadIfShipped(&ground_, "fieldwar\\ground", -1, 0);
    LoadIfShipped(&pics_, "fieldwar\\fieldwar", -1, 0);
    LoadIfShipped(&bubble_, "interface\\talkbubble", -1, 0);
    LoadIfShipped(&banners_, "fieldwar\\fieldmaster", -1, 0);
    LoadIfShipped(&icons_, "interface\\method", -1, 0);
    LoadIfShipped(&buttons_, "man\\general", -1, 0);
    for (int i = 0; i < 3; ++i) {
      char name[40];
      std::snprintf(name, sizeof name, "fieldwar\\fieldwareffect%d", i);
      LoadIfShipped(&effects_[i], name, -1, 0);
      std::snprintf(name, sizeof name, "warman\\soldier%d", i);
      LoadIfShipped(&soldiers_[i], name, -1, 0);
    }
    for (int p = 0; p < 2; ++p) {
      const int32_t g = m.generals[p].general;
      if (!IsGeneralIndex(g)) continue;
      char name[40];
      std::snprintf(name, sizeof name, "warman\\man%.3d", GeneralRecords[g].portrait);
      LoadIfShipped(&figures_[p], name, -1, 0);
      // Each portrait has four expressions in a row: portrait 5 loads frames 20 to 23, which
      // DrawTalk then picks by expression 0 to 3.
      LoadIfShipped(&faces_[p], "interface\\general", 4 * GeneralRecords[g].portrait, 4);
    }
    CreateSurface(&orderPanel_, kOrderW, kOrderH);
    for (A_SURFACE& s : generalPanels_) CreateSurface(&s, kPanelW, kPanelH);
    if (m.terrain >= 0) terrain_ = m.terrain;
  }
  ~FieldWarScreen() override {
    for (A_SURFACE& s : generalPanels_) FreeSurface(&s);
    FreeSurface(&orderPanel_);
    PictureSet* sets[] = {&ground_, &pics_, &bubble_, &banners_, &icons_, &buttons_, &effects_[0], &effects_[1],
                          &effects_[2], &soldiers_[0], &soldiers_[1], &soldiers_[2], &figures_[0], &figures_[1],
                          &faces_[0], &faces_[1], &userFace_, &cityPicture_};
    for (PictureSet* s : sets)
      if (s->frames) FreePictureSet(s);
  }

  // Deploys, steps and finishes the battle. The view is set before Deploy so that the placements
  // are shown, and cleared before returning because this object dies soon after while the model
  // lives on.
  int Run() {
    ResetInput();
    FullRedraw = 1;
    ClearDirtyRects();
    m_.SetView(this);
    m_.Deploy();
    uint32_t last = GameClock();
    int ticks = 0;
    while (!m_.Over()) {
      if (!Poll()) {
        // A game that ended from outside stops the battle here, yet Finish still runs below so the
        // caller gets a result.
        m_.battleState = FIELD_OVER;
        m_.stopped = 1;
        break;
      }
      Orders();
      const uint32_t now = GameClock();
      if (now - last >= BattlePaceMs(kTickMs)) {
        // Taking now, rather than adding one tick, drops lost time. After a talk that held the
        // loop for 2000 ms a single tick is counted, not fifty, so the steps don't come in a
        // burst.
        last = now;
        if (++ticks % kTicksPerStep == 0) m_.Step();
      }
      Frame();
    }
    const int result = m_.Finish();
    m_.SetView(nullptr);
    FullRedraw = 1;
    ResetInput();
    return result;
  }

  // ---- What the model tells ----------------------------------------------------------------------
  void Placed(int, int, int) override {
    // The wave numbers fall into blocks: 0 to 5 are marching pairs by terrain, 6 to 8 strikes by
    // terrain, 9 placing, 10 to 12 explosions by terrain and 13 laying a mine.
    PlayFieldWarSound(9);
    Hold(60);
  }
  void MineLaid(int, int) override {
    PlayFieldWarSound(13);
    Hold(50);
  }
  // Finds a line for the general, shows it for the popup delay and takes it away again. The battle
  // stands still meanwhile, because Hold returns only when the time is up or Poll reports the end.
  void Talk(int position, int32_t general, int key) override {
    if (!IsGeneralIndex(general)) return;
    char line[256] = {};
    if (key == TALK_ANGER) {
      FieldWarAttackLine(general, line, sizeof line);
    } else if (key >= 0 && key < 8) {
      char k[24];
      // The key joins the word and the personality in two digits, so key 0 with personality 5
      // looks up "Batk05". One of the n matching lines is then drawn at random.
      std::snprintf(k, sizeof k, "%s%.2d", kTalkWords[key], GeneralRecords[general].personality);
      const int32_t n = TextReader.CountTalkLines("talk\\fieldtalk.txt", k, -1);
      if (n > 0) TextReader.GetTalkLine(line, sizeof line, "talk\\fieldtalk.txt", Decor(n), k, -1);
    }
    int face = 0;
    if (line[0] >= '0' && line[0] <= '3') face = line[0] - '0';
    // The first character carries the expression and is not spoken: "2Charge" gives face 2 and the
    // text "Charge". Moving strlen bytes from the second character brings the terminator along.
    if (line[0] != '\0') std::memmove(line, line + 1, std::strlen(line));
    talk_ = TalkState{true, position, face};
    a_copy_cut(talk_.text, sizeof talk_.text, line);  // cut at a character boundary
    Hold(PopupDelayMs());
    talk_.on = false;
  }
  void Exploding(const std::vector<int>& cells) override {
    PlayFieldWarSound(10 + m_.terrain);
    const int32_t frames = std::max(1, effects_[0].count);
    // All cells are queued before the hold, so their explosions run side by side and the wait is
    // the length of one.
    for (int c : cells) effects_list_.push_back({0, CellX(c), CellY(c), 0, 0, GameClock(), 30});
    Hold(30u * static_cast<uint32_t>(frames));
  }
  void Stepped() override {
    // Sent before the state is tested, so the step that ends the battle is sent too, though it
    // makes no marching sound.
    SendFieldWarWatch(m_);
    if (m_.battleState > FIELD_FIGHTING) return;
    PlayFieldWarSound(2 * m_.terrain);
    PlayFieldWarSound(2 * m_.terrain + 1);
  }
  void Clash(int) override { PlayFieldWarSound(50 + Decor(2)); }
  // Plays in sequence: the shout, the attack line for its full delay, the strike sound and then
  // the arrow. The arrow's start time is read only after the talk, otherwise it would have expired
  // before being drawn.
  void Strike(int position, int target, int32_t) override {
    const FieldGeneral& g = m_.generals[position];
    const int32_t personality = IsGeneralIndex(g.general) ? GeneralRecords[g.general].personality : 0;
    PlayFieldWarSound((personality == 5 || personality == 10 ? 40 : 30) + Decor(2));
    Talk(position, g.general, TALK_ANGER);
    PlayFieldWarSound(6 + m_.terrain);
    const FieldTroop& t = m_.troops[1 - position][target];
    // A negative cell means off the field, where there is no anchor to fly from or to.
    if (g.cell >= 0 && t.cell >= 0) {
      const int32_t x = CellX(g.cell), y = CellY(g.cell);
      effects_list_.push_back({1, x, y, CellX(t.cell) - x, CellY(t.cell) - y, GameClock(), 40});
      Hold(40u * static_cast<uint32_t>(std::max(1, effects_[1].count)));
    }
  }
  void Fallen(int, int troop, int cell, int firstMan, int count) override {
    (void)troop;
    // Uses the same offsets as DrawTroop, so a man falls from his own place in the formation; the
    // limit of 9 keeps the index inside both tables. There is no Hold here, so men fall while the
    // battle goes on.
    for (int k = 0; k < count && firstMan + k < 9; ++k)
      falling_.push_back({CellX(cell) + kManX[firstMan + k], CellY(cell) + kManY[firstMan + k], 0, GameClock()});
  }
  void Tactic(int position, int32_t card, int32_t user) override {
    const int group = TacticSoundGroup(card);
    if (group >= 0) {
      char path[32];
      std::snprintf(path, sizeof path, "snd\\bt%.2d.wav", group);
      SoundManager.PlayWave(path, 0);
    }
    // One set serves whoever plays a card, so the last user's portrait is released before the next
    // is loaded. A user who is no general gets no portrait.
    if (userFace_.frames) FreePictureSet(&userFace_);
    if (IsGeneralIndex(user)) LoadIfShipped(&userFace_, "interface\\general", 4 * GeneralRecords[user].portrait, 1);
    tactic_ = TacticState{true, position, card, user, GameClock()};
    Hold(PopupDelayMs());
    tactic_.on = false;
  }
  void TerrainChanged(int terrain) override {
    effects_list_.push_back({2, 0, 0, 0, 0, GameClock(), 40});
    // The sweep runs over the old ground, and only then does terrain_ take the new value. That is
    // why the screen keeps its own copy beside the model's terrain.
    Hold(40u * static_cast<uint32_t>(std::max(1, effects_[2].count)));
    terrain_ = terrain;
  }

 private:
  struct TalkState {
    bool on = false;
    int position = 0, face = 0;
    char text[128] = {};
  };
  struct TacticState {
    bool on = false;
    int position = 0;
    int32_t card = -1, user = -1;
    uint32_t start = 0;
  };

  int32_t Decor(int32_t n) {
    // A linear congruential generator. The result is taken from the upper bits, since the low bits
    // of such a generator repeat in short cycles.
    rng_ = rng_ * 1103515245u + 12345u;
    return n > 0 ? static_cast<int32_t>((rng_ >> 16) % static_cast<uint32_t>(n)) : 0;
  }
  int32_t CellX(int cell) const { return FieldScreenX(cell, mirror_); }
  int32_t CellY(int cell) const { return FieldScreenY(cell, mirror_); }
  // The position a side stands at as drawn (mirrored: swapped).
  int Shown(int position) const { return mirror_ ? 1 - position : position; }

  // One pass of a loop: input, the link; false when the game ended.
  bool Poll() {
    PollInputOrPump(1);
    // CheckNetLink is asked only in a network game, and a nonzero answer means the game has ended.
    return !(NetGameFlag && CheckNetLink());
  }
  // Keeps the battle drawn for ms of the game clock (talk, pauses, effects).
  void Hold(uint32_t ms) {
    const uint32_t start = GameClock();
    while (GameClock() - start < ms) {
      if (!Poll()) return;
      Frame();
    }
  }
  void Frame() {
    Draw();
    if (NetGameFlag) {
      // The battle's chat: Enter opens the line, a second Enter sends it to every machine.
      PollChatInput(1, MSG_FIELD_CHAT);
      DrawChatLines();
    }
    PresentFrame(&CursorPictures, CursorFrame);
  }

  // ---- The local player's orders -----------------------------------------------------------------
  void Orders() {
    if (local_ < 0) return;
    const int p = local_;
    const int32_t* cards = m_.cards[p];
    if (InputState.RightButton == 2) {
      chosen_ = -1;
      panelDirty_ = true;
    }
    // The hand is packed from the front, and the first negative entry ends it.
    for (int i = 0; i < FIELD_CARDS && cards[i] >= 0; ++i) {
      const int32_t x = kCardX + kCardStep * i;
      if (!PressRect(x, kCardY, x + 31, kCardY + 31)) continue;
      chosen_ = cards[i];
      int32_t pool[PARTY_SLOTS];
      // The pool is padded with -1 to PARTY_SLOTS, the width of the users_ array filled from it.
      for (int k = 0; k < PARTY_SLOTS; ++k) pool[k] = k < FIELD_POOL ? m_.pool[p][k] : -1;
      MarkWarMethodUsers(chosen_, pool, users_);
      for (int k = 0; k < PARTY_SLOTS; ++k)
        if (pool[k] == m_.generals[p].general) users_[k] = 0;  // the leading general never
      panelDirty_ = true;
      EndPress();
      return;
    }
    // While an earlier order is still held by the model no new one can be given, though a card may
    // already be chosen.
    if (chosen_ < 0 || m_.orderCard[p] >= 0) return;
    for (int k = 0; k < FIELD_POOL; ++k) {
      const int32_t g = m_.pool[p][k];
      const int32_t x = kPoolX + kPoolStep * k;
      // Pool places are 56 pixels apart but accept clicks over 53, leaving a small gap between
      // neighbours. An empty or unmarked place is passed over.
      if (g < 0 || !users_[k] || !PressRect(x, kPoolY, x + kPoolStep - 3, kPoolY + 52)) continue;
      m_.GiveOrder(p, chosen_, g);
      chosen_ = -1;
      panelDirty_ = true;
      EndPress();
      return;
    }
  }

  // ---- Drawing -----------------------------------------------------------------------------------
  void Draw() {
    // Everything is repainted each frame, so no part has to track what it uncovered. Later calls
    // cover earlier ones: field, falling men and effects first, then panels, talk, tactic and
    // hover card.
    FullRedraw = 1;
    const uint32_t now = GameClock();
    BackSurface.set_clip(nullptr);
    BackSurface.fill_rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0);
    if (const A_PIC_FRAME* f = SetFrame(&ground_, terrain_)) RedrawFrameObject(f, 0, 0);
    else if (const A_PIC_FRAME* f0 = SetFrame(&ground_, 0)) RedrawFrameObject(f0, 0, 0);
    for (int p = 0; p < 2; ++p)
      for (const FieldMine& mine : m_.mines[p])
        if (mine.inUse) RedrawFrame(&pics_, kFrameMine, CellX(mine.cell), CellY(mine.cell));
    // Back to front: the cells in drawing order (rows then columns keep the iso depth).
    const int frame = static_cast<int>(now / 150 % 4);
    for (int cell = 0; cell < FIELD_CELLS; ++cell) {
      for (int k = 0; k < FIELD_CELL_UNITS; ++k) {
        const FieldOccupant& o = m_.Cell(cell)[k];
        if (o.type == FIELD_TROOP) DrawTroop(o.position, o.index, cell, frame);
        else if (o.type == FIELD_GENERAL) DrawGeneral(o.position, cell, frame);
      }
    }
    DrawFalling(now);
    DrawEffects(now);
    for (int p = 0; p < 2; ++p) DrawGeneralPanel(p);
    DrawLowerLeft();
    DrawOrderPanel();
    DrawTalk();
    DrawTacticBanner(now);
    DrawHoverCard(now);
  }

  void DrawTroop(int p, int t, int cell, int frame) {
    const FieldTroop& tr = m_.troops[p][t];
    const PictureSet* set = &soldiers_[std::clamp(tr.kind, 0, 2)];
    // Mirroring reverses the march as drawn: a positive direction faces right on a plain field and
    // left on a turned one.
    const bool right = (m_.Direction(p) > 0) != mirror_;
    const bool moving = tr.fightState != 4 && m_.battleState != FIELD_OVER;
    // Four pictures per facing, so a troop moving right in phase 2 uses frame 6. One that isn't
    // moving stays on the first picture of its facing.
    const int32_t f = (right ? 4 : 0) + (moving ? frame : 0);
    for (int k = 0; k < tr.men && k < 9; ++k) RedrawFrame(set, f, CellX(cell) + kManX[k], CellY(cell) + kManY[k]);
  }
  void DrawGeneral(int p, int cell, int frame) {
    const bool right = (m_.Direction(p) > 0) != mirror_;
    const FieldGeneral& g = m_.generals[p];
    // Each facing has 24 pictures in three groups of 8, and only every second one is used. Facing
    // right with fightState 4 in phase 3 gives 24 + 16 + 6 = 46.
    const int32_t state = g.fightState == 4 ? 16 : (g.moveState == 2 && g.fightState != 3 ? 0 : 8);
    RedrawFrame(&figures_[p], 24 * (right ? 1 : 0) + state + frame * 2, CellX(cell), CellY(cell) - 8);
  }
  void DrawFalling(uint32_t now) {
    const int32_t frames = std::max(1, soldiers_[0].count > 8 ? 4 : 1);
    // Falling pictures begin at frame 8, so a set with no more than 8 frames is given the duration
    // of a single picture.
    falling_.erase(std::remove_if(falling_.begin(), falling_.end(),
                                  [&](const Falling& f) { return now - f.start > 120u * static_cast<uint32_t>(frames); }),
                   falling_.end());
    for (const Falling& f : falling_)
      RedrawFrame(&soldiers_[f.kind], 8 + static_cast<int32_t>((now - f.start) / 120), f.x, f.y);
  }
  void DrawEffects(uint32_t now) {
    // Finished effects go first, which keeps the picture number below between 0 and n - 1.
    effects_list_.erase(std::remove_if(effects_list_.begin(), effects_list_.end(),
                                       [&](const Effect& e) {
                                         const int32_t n = std::max(1, effects_[e.set].count);
                                         return now - e.start >= e.frameMs * static_cast<uint32_t>(n);
                                       }),
                        effects_list_.end());
    for (const Effect& e : effects_list_) {
      // A missing set counts 0 frames; taking at least 1 avoids dividing by zero and still lets
      // the effect run out.
      const int32_t n = std::max(1, effects_[e.set].count);
      const int32_t k = static_cast<int32_t>((now - e.start) / e.frameMs);
      // Multiplied before dividing to keep whole pixels. With dx 200 and 8 frames, picture 4 is
      // drawn 100 pixels along and the last one 175, just short of the target.
      const int32_t x = e.x + e.dx * k / n, y = e.y + e.dy * k / n;
      RedrawFrame(&effects_[e.set], k, x, y);
    }
  }
  // Composes the panel on its own surface in local coordinates, then puts it on the screen. The
  // name, banner and soldier count lie outside that surface and are drawn at screen coordinates.
  void DrawGeneralPanel(int p) {
    A_SURFACE* s = &generalPanels_[p];
    s->clear();
    if (const A_PIC_FRAME* f = SetFrame(&pics_, kFrameGeneralPanel)) f->draw_frame(s, 0, 0);
    const FieldGeneral& g = m_.generals[p];
    if (IsGeneralIndex(g.general)) {
      // The small portrait in its box on the left, the numbers in the column beside it.
      if (const A_PIC_FRAME* face = SetFrame(&buttons_, 2 * GeneralRecords[g.general].portrait)) face->draw_frame(s, 3, 4);
      BattleDigits digits;
      DrawSpriteNumber(s, digits.set(), Generals.GetTroopSkill(g.general, m_.terrain, 1), 81, 13, DIGITS_TABLE, -8, 0);
      // The second number follows the general's role: force when he is on the field, intelligence
      // when he is not.
      DrawSpriteNumber(s, digits.set(), g.onField ? g.force : g.intelligence, 81, 43, DIGITS_TABLE, -8, 0);
    }
    const int x = kPanelX[Shown(p)];
    RedrawSurface(s, x, kPanelY);
    // His name under the panel, the soldiers left beside it.
    if (IsGeneralIndex(g.general))
      Writer.RedrawShadowText(GeneralNameText(g.general).text, x + 1, kPanelY + kPanelH + 3, COLOUR_WHITE, COLOUR_SHADOW);
    // Positions come from the model and masters from the setup record, which is ordered by side,
    // so the position is translated back first.
    const int side = m_.SideAt(p);
    const int32_t master = FieldWarSetup.sides[side].master;
    if (IsMasterIndex(master)) RedrawFrame(&banners_, master, x, kPanelY - 30);
    // The field HP bar of a general on the field.
    if (g.cell >= 0 && g.maxHp > 0) {
      // The same HP is shown twice, over the figure and at the foot of the panel. Both bars
      // disappear once the general has no cell.
      RedrawValueBar(&pics_, kFrameHpBar, CellX(g.cell) - 12, CellY(g.cell) - 40, g.hp, g.maxHp);
      RedrawValueBar(&pics_, kFrameHpBar, x + 2, kPanelY + kPanelH - 6, g.hp, g.maxHp);
    }
    BattleDigits digits;
    RedrawSpriteNumber(digits.set(), m_.PositionSoldiers(p), x + kPanelW - 6, kPanelY + kPanelH + 4, DIGITS_TABLE, -8, 0);
  }
  void DrawLowerLeft() {
    RedrawFrame(&pics_, kFrameLowerLeft, 0, kLowerY);
    RedrawFrame(&cityPicture_, city_, kCityPictureX, kCityPictureY);
    for (int p = 0; p < 2; ++p) {
      const int side = m_.SideAt(p);
      const int32_t master = FieldWarSetup.sides[side].master;
      // The picture depends on the side and the place on the position as drawn. With master 3 the
      // attacker uses frame 35 and the city frame 19.
      if (IsMasterIndex(master)) RedrawFrame(&banners_, kWarBanner[side] + master, kWarBannerX[Shown(p)], kWarBannerY);
    }
  }
  // Draws the hand, the pool and the waiting order. Places are the screen constants used by Orders
  // minus the panel's corner, so the icons stay under their click areas; the first card lands at
  // (11, 102).
  void DrawOrderPanel() {
    if (local_ < 0) return;
    const int p = local_;
    A_SURFACE* s = &orderPanel_;
    s->clear();
    if (const A_PIC_FRAME* f = SetFrame(&pics_, kFrameOrderPanel)) f->draw_frame(s, 0, 0);
    int i = 0;
    for (; i < FIELD_CARDS && m_.cards[p][i] >= 0; ++i) {
      const int32_t card = m_.cards[p][i];
      const int32_t x = kCardX + kCardStep * i - kOrderX, y = kCardY - kOrderY;
      if (const A_PIC_FRAME* f = SetFrame(&icons_, 2 * card + 81)) f->draw_frame(s, x, y);
      // The choice is remembered by card number, not by slot, so two equal cards in the hand are
      // both framed.
      if (card == chosen_) {
        if (const A_PIC_FRAME* f = SetFrame(&pics_, kFrameChosenCard)) f->draw_frame(s, x - 2, y - 2);
      }
    }
    // After the loop i is the number of cards held, so the mark sits in the next free place, or in
    // the first when the hand is empty.
    if (const A_PIC_FRAME* f = SetFrame(&pics_, kFrameEndMark)) f->draw_frame(s, kCardX + kCardStep * i - kOrderX, kCardY - kOrderY);
    BattleDigits digits;
    for (int k = 0; k < FIELD_POOL; ++k) {
      const int32_t g = m_.pool[p][k];
      if (!IsGeneralIndex(g)) continue;
      const int32_t x = kPoolX + kPoolStep * k - kOrderX;
      if (const A_PIC_FRAME* f = SetFrame(&buttons_, 2 * GeneralRecords[g].portrait)) f->draw_frame(s, x, 0);
      if (chosen_ >= 0 && users_[k]) {
        if (const A_PIC_FRAME* f = SetFrame(&pics_, kFrameUserMark)) f->draw_frame(s, x, 0);
        // For a general who can play the chosen card, three bars show maximum HP, HP and
        // intelligence, each against a full scale of 200.
        DrawValueBar(s, &pics_, kFrameHpBar, x + 2, 56, Generals.GetMaxHp(g, 1), 200);
        DrawValueBar(s, &pics_, kFrameHpBar, x + 2, 62, Generals.GetHp(g, 1), 200);
        DrawValueBar(s, &pics_, kFrameHpBar, x + 2, 68, Generals.GetIntelligence(g, 1), 200);
      }
    }
    if (m_.orderCard[p] >= 0) {
      // The card of an order already given stays in the lower right corner for as long as the
      // model holds it.
      if (const A_PIC_FRAME* f = SetFrame(&icons_, 2 * m_.orderCard[p] + 81)) f->draw_frame(s, kOrderW - 40, kOrderH - 40);
    }
    RedrawSurface(s, kOrderX, kOrderY);
    panelDirty_ = false;
  }
  void DrawTalk() {
    if (!talk_.on) return;
    const int shown = Shown(talk_.position);
    if (const A_PIC_FRAME* f = SetFrame(&faces_[talk_.position], talk_.face)) RedrawFrameObject(f, kFaceX[shown], kFaceY);
    RedrawFrame(&bubble_, shown, kBubbleX[shown], kBubbleY);
    // Wrapped every 20 bytes on 20-pixel lines, never inside a character.
    const char* t = talk_.text;
    int32_t y = kBubbleY + 22;
    while (*t) {
      char line[24] = {};
      int n = 0;
      while (t[n] && n < 20) {
        // A byte from 0x81 up followed by another byte counts as one two-byte character. After 19
        // single bytes such a character would reach 21, so the line breaks at 19. Testing the
        // second byte keeps the scan from passing the terminator.
        const int w = (static_cast<unsigned char>(t[n]) >= 0x81 && t[n + 1]) ? 2 : 1;
        if (n + w > 20) break;
        n += w;
      }
      std::memcpy(line, t, static_cast<size_t>(n));
      Writer.RedrawShadowText(line, kBubbleX[shown] + 27, y, COLOUR_WHITE, COLOUR_SHADOW);
      t += n;
      y += 20;
      if (n == 0) break;
    }
  }
  void DrawTacticBanner(uint32_t now) {
    if (!tactic_.on) return;
    const int shown = Shown(tactic_.position);
    // The user's portrait slides in from his side.
    const int32_t slide = std::min<int32_t>(200, static_cast<int32_t>(now - tactic_.start));
    const int32_t x = shown == 0 ? -120 + slide : SCREEN_WIDTH - slide;
    if (const A_PIC_FRAME* f = SetFrame(&userFace_, 0)) RedrawFrameObject(f, x, 150);
    if (tactic_.card >= 0 && tactic_.card < WAR_METHOD_COUNT) {
      char name[16] = {};
      // The whole name field is copied into a zeroed buffer, so it ends in a terminator even if
      // the field is full. This needs the field to be shorter than 16 bytes.
      std::memcpy(name, WarMethodRecords[tactic_.card].name, sizeof WarMethodRecords[tactic_.card].name);
      Writer.RedrawShadowText(name, x + 10, 280, COLOUR_NAME, COLOUR_SHADOW);
    }
  }
  void DrawHoverCard(uint32_t now) {
    if (local_ < 0) return;
    int32_t over = -1;
    for (int i = 0; i < FIELD_CARDS && m_.cards[local_][i] >= 0; ++i) {
      const int32_t x = kCardX + kCardStep * i;
      if (MouseInRect(x, kCardY, x + 31, kCardY + 31)) over = m_.cards[local_][i];
    }
    // Moving to a different card or off the hand restarts the timer, so the details appear only
    // after the mouse has rested on one card for 100 ms.
    if (over != hoverCard_) {
      hoverCard_ = over;
      hoverSince_ = now;
    }
    if (hoverCard_ >= 0 && now - hoverSince_ >= kHoverMs) DrawMethodCard(1, hoverCard_, 420, 300);
  }

  // Held by reference, so the model must outlive the screen.
  FieldWarModel& m_;
  int local_ = -1;
  bool mirror_ = false;
  uint32_t rng_ = 1;
  int terrain_ = 0;
  int32_t city_ = 0;
  PictureSet cityPicture_;
  PictureSet ground_, pics_, bubble_, banners_, icons_, buttons_, effects_[3], soldiers_[3], figures_[2], faces_[2],
      userFace_;
  A_SURFACE orderPanel_, generalPanels_[2];
  std::vector<Falling> falling_;
  std::vector<Effect> effects_list_;
  TalkState talk_;
  TacticState tactic_;
  int32_t chosen_ = -1;
  // Runs parallel to the pool slots and is refilled whenever a card is chosen; it means something
  // only while chosen_ is 0 or more.
  int32_t users_[PARTY_SLOTS] = {};
  bool panelDirty_ = true;
  int32_t hoverCard_ = -1;
  uint32_t hoverSince_ = 0;
};

}  // namespace

int FieldScreenX(int cell, bool mirror) {
  const int col = cell % FIELD_COLUMNS, row = cell / FIELD_COLUMNS;
  // Only the column is turned round and the row stays, so column 0 becomes the last one. The
  // anchor is then looked up for the turned cell, which keeps x and y consistent on the slanted
  // grid.
  return FieldWarModel::AnchorX((mirror ? FIELD_COLUMNS - 1 - col : col) + FIELD_COLUMNS * row);
}
int FieldScreenY(int cell, bool mirror) {
  const int col = cell % FIELD_COLUMNS, row = cell / FIELD_COLUMNS;
  return FieldWarModel::AnchorY((mirror ? FIELD_COLUMNS - 1 - col : col) + FIELD_COLUMNS * row);
}

void FieldWarAttackLine(int32_t general, char* line, int size) {
  // The buffer is emptied first, so the caller gets an empty string when no line exists. size must
  // be at least 1.
  line[0] = '\0';
  // The field war's own key: "10" with the general's number as the line's number.
  if (TextReader.CountTalkLines(kAngerTalk, kFieldAttackKey, general) > 0)
    TextReader.GetTalkLine(line, size, kAngerTalk, 0, kFieldAttackKey, general);
}

int RunShownFieldWar(FieldWarModel& m, int32_t city) {
  // The screen lives only for this call, and its destructor releases the pictures and surfaces
  // after Run has detached it from the model.
  FieldWarScreen screen(m, city);
  return screen.Run();
}

// Until this is called ShownFieldWar is null, and RunFieldWar resolves even a battle meant to be
// shown at once.
void InstallFieldWarScreen() { ShownFieldWar = RunShownFieldWar; }
