/*
 * Sets up and tears down what the lobby draws and plays, and finds pictures in it. A load resets
 * the lobby's records under LobbyLock, creates the panel surfaces, then works through two tables
 * of picture sets; the first set that fails ends the load through Missing, which releases
 * everything again. LobbyRes.loaded ties the two ends together: it is set before the first set is
 * tried, so the release also runs for a half-finished load. The frame lookups answer null for a
 * number outside a set.
 */
#include "netplay/lobby/lobby_resources.h"

#include <mutex>

#include "a_lib/a_util.h"
#include "foundation/picture_helpers.h"
#include "foundation/sound.h"
#include "foundation/stage_data.h"
#include "foundation/textwriter.h"
#include "netplay/lobby/lobby_data.h"
#include "netplay/lobby/lobby_state.h"
#include "platform/platform.h"
#include "platform/window.h"

// Indexed by LobbyPanel, so the rows must keep the enum's order. The three right-hand heights, 190
// + 190 + 220, add up to the left panel's 600.
const LobbyPanelPlace kLobbyPanelPlaces[kLobbyPanels] = {
    {0, 0, 270, 600}, {270, 0, 560, 190}, {270, 190, 560, 190}, {270, 380, 560, 220}};

LobbyResourceSet LobbyRes;

namespace {

constexpr const char* kLobbyMusic = "bgm\\130.mp3";

struct WholeSet {
  A_PIC LobbyResourceSet::*set;
  const char* name;
  const char* missing;
};
struct CachedSet {
  A_PIC_CACHE LobbyResourceSet::*set;
  const char* name;
  int32_t slots;
  const char* missing;
};

const WholeSet kWholeSets[] = {{&LobbyResourceSet::server, "csnet\\CServer", "Cannot found CServer."},
                               {&LobbyResourceSet::button, "csnet\\CButton", "Cannot found CButton."}};
// LoadLobbyResources opens these in order and FreeLobbyResources frees them from the same table,
// so a set added here needs no further code for either.
const CachedSet kCachedSets[] = {{&LobbyResourceSet::fellow, "csnet\\CFellow", 200, "Cannot found CFellow."},
                                 {&LobbyResourceSet::general, "interface\\general", 200, "Cannot found general."},
                                 {&LobbyResourceSet::trap, "csnet\\trap", 40, "Cannot found trap."},
                                 {&LobbyResourceSet::weapon, "csnet\\weap", 40, "Cannot found weap."},
                                 {&LobbyResourceSet::blueprint, "csnet\\build", 40, "Cannot found build."},
                                 {&LobbyResourceSet::method, "csnet\\meth", 40, "Cannot found meth."}};

// Returns 0 so that the loader can pass the failure straight on to its caller.
int Missing(const char* message) {
  plat::message_box("Warnning", message);
  a_log("[lobby] %s", message);
  FreeLobbyResources();
  plat::post_quit_message(0);
  return 0;
}

// Takes LobbyLock itself because ResetLobbyRecords does not. The two -1 selections must follow the
// reset, which sets both to 0, a valid first slot.
void SetInitialView() {
  std::lock_guard<std::mutex> hold(LobbyLock);
  ResetLobbyRecords();
  ItemsTabSelection = -1;
  SelectedGeneral = -1;
  DragState = DragStateData{};
}

}  // namespace

A_PIC_FRAME* LobbyFrame(A_PIC& set, int32_t frame) {
  return frame >= 0 && frame < set.count ? set.get_frame(frame) : nullptr;
}

// A set that is not open is turned away before its frame count is read.
A_PIC_FRAME* LobbyFrame(A_PIC_CACHE& set, int32_t frame) {
  return set.open && frame >= 0 && frame < set.frame_count ? set.get_cached_frame(frame) : nullptr;
}

A_PIC_FRAME* LobbyIconFrame(const LobbyIcon& icon, int large) {
  // Each set holds its small pictures by id, then as many large ones.
  struct Place {
    A_PIC_CACHE LobbyResourceSet::*set;
    int32_t ids;
  };
  Place at{};
  switch (icon.set) {
    case LobbyIconSet::kPortrait: at = {&LobbyResourceSet::fellow, GENERAL_COUNT}; break;
    case LobbyIconSet::kWeapon: at = {&LobbyResourceSet::weapon, WEAPON_COUNT}; break;
    case LobbyIconSet::kTrap: at = {&LobbyResourceSet::trap, TRAP_COUNT}; break;
    case LobbyIconSet::kMethod: at = {&LobbyResourceSet::method, METHOD_COUNT + WAR_METHOD_COUNT}; break;
    case LobbyIconSet::kBlueprint: at = {&LobbyResourceSet::blueprint, BUILDING_COUNT}; break;
    default: return nullptr;
  }
  // Tested against the small pictures only: without this, a trap id equal to TRAP_COUNT would pick
  // the large picture of trap 0.
  if (icon.frame < 0 || icon.frame >= at.ids) return nullptr;
  // A general's large face lies past his greyed portrait.
  const int32_t offset = !large ? 0 : icon.set == LobbyIconSet::kPortrait ? 2 * at.ids : at.ids;
  return LobbyFrame(LobbyRes.*at.set, icon.frame + offset);
}

int LoadLobbyResources() {
  SetInitialView();
  for (auto& panel : LobbyRes.panels) FreeSurface(&panel);
  for (int p = 0; p < kLobbyPanels; ++p) {
    CreateSurface(&LobbyRes.panels[p], kLobbyPanelPlaces[p].width, kLobbyPanelPlaces[p].height);
    LobbyRes.panels[p].set_color_key(-1);  // copied whole to the screen
    LobbyRes.panels[p].clear();
  }
  LobbyRes.loaded = 1;
  for (const WholeSet& s : kWholeSets)
    if (!(LobbyRes.*s.set).load_pic(s.name)) return Missing(s.missing);
  for (const CachedSet& s : kCachedSets)
    if (!(LobbyRes.*s.set).open_pic_cache(s.name, s.slots, 0)) return Missing(s.missing);
  LobbyRes.digits.load_pic("interface\\digital");
  // Must be read before SetFont, or the writer's earlier font is lost. When the lobby font does
  // not load, the writer keeps the font it has.
  LobbyRes.fontBefore = Writer.CurrentFont();
  if (Writer.LoadFont("csnet\\fter12_1", &LobbyRes.font)) Writer.SetFont(&LobbyRes.font);
  SetLobbySoundsEnabled(1);
  Stage.LoadSkills();
  SoundManager.PlayMusic(kLobbyMusic, 1);
  return 1;
}

void FreeLobbyResources() {
  // Makes a second call harmless: the phrase file is not saved again and the music is not stopped
  // again.
  if (!LobbyRes.loaded) return;
  for (auto& panel : LobbyRes.panels) FreeSurface(&panel);
  LobbyRes.server.free();
  LobbyRes.button.free();
  for (const CachedSet& s : kCachedSets) (LobbyRes.*s.set).free();
  SaveLobbyPhraseFile();
  // The writer must leave the lobby's font before that font is freed. If another font has been
  // made current meanwhile, it stays.
  if (Writer.CurrentFont() == &LobbyRes.font) Writer.SetFont(LobbyRes.fontBefore);
  Writer.FreeFont(&LobbyRes.font);
  LobbyRes.fontBefore = nullptr;
  LobbyRes.digits.free();
  {
    // Receive threads change these records under the same lock. The notice gets the line count of
    // -1 that ResetLobbyRecords also gives it.
    std::lock_guard<std::mutex> hold(LobbyLock);
    PriceList = PriceListData{};
    LobbyMessageBox = LobbyMessageBoxData{};
    Notice = NoticeRecord{};
    Notice.lineCount = -1;
  }
  SoundManager.StopMusic();
  LobbyRes.loaded = 0;
}
