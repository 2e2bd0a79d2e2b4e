/*
 * Carries the program from start-up to its exit code. LanternRoadMain sets folders and random
 * seed, takes the instance lock, builds window, sound, fonts and cursor, then hands control to
 * self-play or the start menu and releases everything afterwards. A menu choice prepares a game
 * and passes it to PlayOneGame, which runs the board loop and frees the game's pictures and
 * resources; the online path wraps the same call in a network session. NetGameFlag is the shared
 * word that tells the rest of the program which kind of game is running.
 */
#include "board/program.h"
#include "board/self_play.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "A_NET/a_net_pure_tcp_server.h"
#include "a_lib/a_file.h"
#include "a_lib/a_movie.h"
#include "a_lib/a_util.h"
#include "a_lib/a_wingdi.h"
#include "board/board_globals.h"
#include "board/board_links.h"
#include "board/turn/board_loop.h"
#include "board/map/board_pictures.h"
#include "board/game_state.h"
#include "board/main_services.h"
#include "board/screens/screens.h"
#include "board/board_globals.h"
#include "board/rules/day_step.h"
#include "board/screens/end_screens.h"
#include "board/screens/free_setup.h"
#include "board/screens/system_menu.h"
#include "board/turn/walk.h"
#include "foundation/input_poll.h"
#include "foundation/picture_helpers.h"
#include "foundation/presenter.h"
#include "foundation/sound.h"
#include "foundation/stage_data.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "netplay/lobby/lobby_loop.h"
#include "netplay/net_digest.h"
#include "netplay/net_game.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "venues/venue_visit.h"
#include "netplay/net_end.h"
#include "board/map/board_portraits.h"


namespace {

constexpr const char* kInstanceName = "Good Lantern Road Tycoon !";
// Unpacked pictures of closed screens kept for their next opening.
constexpr size_t kKeptPictureBytes = size_t{96} << 20;

// Both stay null until the window exists, and FreeMainSurfaces tests them before freeing, so
// shutting down without the two surfaces is allowed.
A_DIB_DC* BackDc = nullptr;
A_DIB_DC* SecondDc = nullptr;
A_SURFACE SecondDibSurface;
A_SURFACE ClearedSurface;

// The network game's receive buffer and its two chat buffers.
char NetReceiveBuffer[2048];
char NetChatBuffers[2][512];

int CreateMainWindow(int32_t x, int32_t y, int32_t width, int32_t height, plat::WindowProc proc) {
  // The title comes from the string table, so LoadStrIni must have run before the window is made.
  // It is cut to the 16-byte buffer, which is freed as soon as the window call returns.
  char* title = static_cast<char*>(AllocRetry(16));
  a_copy_cut(title, 16, StrIniTable[0]);
  MainWindow = a_create_window(x, y, width, height, proc, title, A_WS_POPUP, nullptr);
  FreeRetry(title);
  if (!MainWindow) return 0;
  BackDc = a_create_dib_surface(MainWindow, &BackSurface, width, height, 16);
  SecondDc = a_create_dib_surface(MainWindow, &SecondDibSurface, width, height, 16);
  CreateSurface(&ScreenCopy, 800, 600);
  CreateSurface(&ClearedSurface, 800, 600);
  return 1;
}

int InitMainWindow() {
  CreateMainWindow(0, 0, 800, 600, MainWindowProc);
  plat::show_system_cursor(false);
  return 1;
}

void FreeMainSurfaces() {
  FreeSurface(&ClearedSurface);
  FreeSurface(&ScreenCopy);
  if (SecondDc) a_free_dib_surface(SecondDc, &SecondDibSurface);
  if (BackDc) a_free_dib_surface(BackDc, &BackSurface);
  SecondDc = BackDc = nullptr;
}

int ShutdownMainWindow() {
  SoundManager.StopAllWaves();
  SoundManager.CloseMusic();
  SoundManager.ShutdownSound();
  FreeMainSurfaces();
  plat::show_system_cursor(true);
  return 1;
}

// Takes and handles one waiting window message, if any.
void DispatchOneMessage() {
  plat::Message m;
  if (plat::peek_message(m, true)) {
    plat::translate_message(m);
    plat::dispatch_message(m);
  }
}

// Looks at the next message without removing it, and takes it only when it is a character;
// anything else stays queued for the normal pump. The text field calls this to fetch further bytes
// that are already waiting, and gets -1 when there are none.
int NextQueuedChar() {
  plat::Message m;
  if (!plat::peek_message(m, false) || m.kind != plat::MSG_CHAR) return -1;
  plat::peek_message(m, true);
  return static_cast<int>(m.wparam & 0xFF);
}

void OnlineLoop() {
  ShowLoadingScreen();
  // Goes round again after a game as long as a hosted or joined record remains, so the players
  // come back to the lobby and not to the start menu. A failed start of the network passes through
  // the same test.
  do {
    if (NetGameConfigured()) {
      EnterConfiguredRoom();
    } else if (RunLobby() < 0 || (!HostedGameRecord && !JoinedGameRecord)) {
      break;  // the lobby was left, or its service cannot be reached
    }
    if (!a_net_startup()) {
      plat::message_box("", "Internet Connect Error!");
    } else {
      // Cleared before the session connects: a machine that starts sooner may send the game's
      // first messages while this one still shows the match screen.
      TurnedToAiMaster = -1;
      ClearNetMailbox();
      ClearNetBuffers();
      // Only a result of 1 counts as a running session. HostFlag is set before PrepareNetGameData,
      // and the digest is closed before the buffers and the session go.
      if (StartOnlineSession() == 1) {
        HostFlag = HostedGameRecord ? 1 : 0;
        NetEndScreenFlag = 0;  // the account game's win flag
        PrepareNetGameData();
        PlayOneGame(1);
        WriteNetDigestEnd();
        FreeNetBuffers();
        EndOnlineSession();
      }
      // Pairs with the successful a_net_startup above, so it runs even when no session could be
      // started.
      a_net_cleanup();
    }
  } while (HostedGameRecord || JoinedGameRecord);
}

}  // namespace

intptr_t MainWindowProc(plat::Window* window, uint32_t kind, uintptr_t wparam, intptr_t lparam) {
  switch (kind) {
    case plat::MSG_CLOSE:
    case plat::MSG_DESTROY:
      // The message pump drops the quit message: closing the window never ends the program.
      plat::post_quit_message(0);
      // Closing is settled here and never reaches the default procedure, unlike painting and
      // typing, which go on to it after their own handling.
      return 0;
    case plat::MSG_PAINT:
      PaintWindow();
      break;
    case plat::MSG_CHAR:
      TypeIntoActiveField(static_cast<unsigned char>(wparam & 0xFF), NextQueuedChar);
      break;
    default:
      break;
  }
  return plat::default_window_proc(window, kind, wparam, lparam);
}

void RegisterTextFiles() {
  // A file that does not exist is passed over, so the stage loop below can run through every
  // number up to kStageCount, whether or not that stage has a text.
  auto twin = [](const char* path, const char* ext) {
    if (a_file_exists(path)) TextReader.ScrambleTextFile(path, ext, TWIN_EXTENSION);
  };
  twin("msg\\str.ini", ".ini");
  for (const char* name : {"walkbytalk", "booktalk", "bstoretalk", "wstoretalk", "kongfutalk", "tstoretalk", "banktalk",
                           "hospitaltalk", "mstoretalk", "hoteltalk", "monthtalk", "angertalk", "fieldtalk",
                           "racefieldtalk"}) {
    char path[64];
    std::snprintf(path, sizeof path, "talk\\%s.txt", name);
    twin(path, ".txt");
  }
  twin("msg\\cheat.txt", ".txt");
  for (const char* name : {"winlose", "method", "hx6v", "building", "net", "ai", "fight"}) {
    char path[64];
    std::snprintf(path, sizeof path, "msg\\%s.msg", name);
    twin(path, ".msg");
  }
  twin("event\\nevent.txt", ".txt");
  twin("event\\pevent.txt", ".txt");
  twin("data\\masterstart.txt", ".txt");
  for (int stage = 0; stage < kStageCount; ++stage) {
    char path[64];
    std::snprintf(path, sizeof path, "stage\\%03d\\stage.txt", stage);
    twin(path, ".txt");
  }
}

// The styles hold addresses of game fonts, so this runs after LoadGameFonts. Both entry fields
// start disabled with none active, so typed characters have no field to go to yet.
void InitTextStyles() {
  ActiveTextField = -1;
  TextEntryFields[0].enabled = 0;
  TextEntryFields[1].enabled = 0;
  MakeTextStyle(&MessageStyle, 0, -1, 0x7C00, -1, &GameFont(FONT_POP16), &GameFont(FONT_MIDBLACK16));
  MakeTextStyle(&EventStyle, 0, -1, 0x7C00, -1, &GameFont(FONT_POP16), &GameFont(FONT_MIDBLACK16));
  MakeTextStyle(&MissionStyle, 0x7FFF, 0, 0x7FFF, 0, &GameFont(FONT_YKAI13), &GameFont(FONT_MIDBLACK14));
}

void ClearNetBuffers() {
  std::memset(NetReceiveBuffer, 0, sizeof NetReceiveBuffer);
  std::memset(NetChatBuffers, 0, sizeof NetChatBuffers);
  ClearSyncPoints();
}

void PlayOneGame(int network) {
  MethodPickMode = -1;
  NetGameFlag = network;
  RemoteActionKind = -1;
  // One of the tracks 40, 50, 60, 70 or 80; a draw of 3 gives 70.
  BoardMusicTrack = 40 + 10 * RandomBelow(5);
  PlayMusicTrack(BoardMusicTrack, 1);
  BoardLoop();
  FreeBuildingPictures();
  // The global flag is tested, not the parameter, and it is already 0 while the end screen runs.
  // The board pictures are freed only after that screen has closed.
  if (NetGameFlag) {
    NetGameFlag = 0;
    ShowNetGameEnd();  // every machine shows it once
  }
  FreeBoardPictures();
  FreeGameResources();
}

void RunStartMenuLoop() {
  // A network game named by settings starts at once, without the lobby.
  if (NetGameConfigured()) {
    // Control returns to LanternRoadMain afterwards, so a run configured this way ends the program
    // when its online game is over and never shows the menu.
    OnlineLoop();
    NetGameFlag = 0;
    return;
  }
  for (;;) {
    const int choice = RunStartMenu();
    if (choice == MENU_STORY) {
      const int master = SelectMaster();
      if (master != -1) {
        GameState.chosenMaster = master;
        if (StartGame(0, -1)) PlayOneGame(0);
      }
    } else if (choice == MENU_FREE_GAME) {
      // Every seat starts empty and the king unset. The set-up screen fills these in, and the game
      // is started only when that screen was confirmed; a cancelled or failed start leads back to
      // the menu.
      int32_t seats[kSeatCount] = {-1, -1, -1, -1};
      int32_t king = -1, map = 0, kind = 0, param = 0;
      if (FreeGameSetup(seats, &king, &map, &kind, &param) && StartFreeGame(seats, king, map, kind, param))
        PlayOneGame(0);
    } else if (choice == MENU_LOBBY) {
      OnlineLoop();
      NetGameFlag = 0;
    } else if (choice == MENU_LOAD) {
      const int slot = LoadMenu(1);
      if (slot != -1 && StartGame(1, slot)) PlayOneGame(0);
    } else if (choice == MENU_SYSTEM) {
      RunSystemMenu(1);
      if (GameOverFlag) break;
    } else if (choice == MENU_SCORE_BOARD) {
      ShowScoreBoard(-1, 0);
      NetGameFlag = 0;
    } else {
      break;
    }
  }
}

void InstallGameServices() {
  InstallBoardLinks();
  InstallNetLinks();
  RegisterVenueMessages();
}

int LanternRoadMain() {
  // The game's files are read from the working folder unless LR_DATA_DIR names another; what it
  // writes goes to LR_WRITE_DIR when set (a system test keeps the game folder clean so).
  if (const char* d = std::getenv("LR_DATA_DIR"); d && *d) plat::set_data_dir(d);
  if (const char* d = std::getenv("LR_WRITE_DIR"); d && *d) plat::set_write_dir(d);
  SelfPlaySettings selfPlay;
  // Settings that cannot be read end the run with code 2 before the lock, the window or the sound
  // exist, so there is nothing to undo.
  if (!ReadSelfPlaySettings(&selfPlay)) return 2;
  // LR_SEED fixes the game's random draws, so a scripted run plays the same game every time.
  const char* seed = std::getenv("LR_SEED");
  // An empty LR_SEED counts as unset and takes the clock. Text without leading digits is read as
  // 0, which is a fixed seed like any other number.
  SeedRandom(seed && *seed ? static_cast<uint32_t>(std::strtoul(seed, nullptr, 10))
                           : static_cast<uint32_t>(std::time(nullptr)));
  InstallGameServices();
  // A second copy leaves quietly with code 0. The lock is taken before the text twins are written
  // and the window is opened, so two copies never do that work at once.
  if (!plat::acquire_instance_lock(kInstanceName)) {
    DispatchOneMessage();
    return 0;
  }
  // Saves and the score board go to "history" in the writable folder.
  a_make_dirs("history\\");
  RegisterTextFiles();
  Stage.LoadStrIni();
  InitMainWindow();
  a_set_display_mode(800, 600, 16);
  ResetInput();
  plat::show_system_cursor(false);
  if (!selfPlay.active) {
    a_play_movie(MainWindow, 0, 0, 800, 600, "data\\open.mpg", plat::key::Escape);
    const A_MOVIE_REPORT movie = a_last_movie_report();
    if (movie.played)
      a_log("[movie] the opening %s after %d frames", movie.stopped ? "was skipped" : "played to its end",
            movie.frames_shown);
  }
  SoundManager.InitSound(MainWindow);
  LoadGameFonts();
  // Screens opened again find their pictures unpacked.
  KeepFreedPictureSets(kKeptPictureBytes);
  LoadPictureSet(&CursorPictures, "interface\\cursor", -1, 0);
  CreateSurface(&CursorBackup, CURSOR_BACKUP_WIDTH, CURSOR_BACKUP_HEIGHT);
  NetGameFlag = 0;
  ShowLoadingScreen();
  GameState.effectsLevel = 2;
  GameState.musicLevel = 2;
  MissionPendingFlag = 0;
  SoundManager.SetMusicVolume(50);
  SoundManager.SetEffectsVolume(50);
  InitTextStyles();

  int exitCode = 0;
  if (selfPlay.active)
    exitCode = RunSelfPlay(selfPlay);
  else
    RunStartMenuLoop();

  FreeSurface(&CursorBackup);
  if (CursorPictures.frames) FreePictureSet(&CursorPictures);
  // Comes after the cursor set is freed, because until the limit is 0 a freed set may be kept
  // instead of released.
  KeepFreedPictureSets(0);
  FreeGameFonts();
  DispatchOneMessage();
  // The surfaces go while the window they were made for still exists, the window follows, and the
  // lock is given up last, so another copy cannot start while this one still holds the display.
  ShutdownMainWindow();
  a_restore_display_mode();
  if (MainWindow) plat::destroy_window(MainWindow);
  MainWindow = nullptr;
  plat::release_instance_lock();
  return exitCode;
}
