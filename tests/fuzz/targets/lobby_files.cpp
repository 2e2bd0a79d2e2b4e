// The lobby's own files as the lobby reads, draws and writes them back: the text table
// "csnet\jstr.dat" or its source "csnet\jstr.ini", the phrase file "csnet\jmsg.dat", the contract
// "csnet\jcon.dat" or its source "csnet\jcon.ini", the last account name "csnet\acc.dat" and the
// service settings "client.ini". An empty part is a missing file. What is written back must read
// back the same.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "a_lib/a_font.h"
#include "a_lib/a_util.h"
#include "board/turn/board_chat.h"
#include "foundation/textwriter.h"
#include "fuzz/fuzz_support.h"
#include "netplay/lobby/lobby_data.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/lobby/login_screens.h"
#include "netplay/lobby/lobby_kit.h"
#include "netplay/service/service_client.h"
#include "tools/picset_writer.h"

namespace {

const char* const kFiles[] = {"csnet/jstr.dat", "csnet/jstr.ini", "csnet/jmsg.dat", "csnet/jcon.dat",
                              "csnet/jcon.ini", "csnet/acc.dat",  "client.ini"};

// A font of solid blocks for ASCII and two Big5 characters (other codes draw nothing), written
// once; loaded for each input and freed after it (the exit's memory check counts it).
void WriteBlockFont() {
  static const bool written = [] {
    picset::PicsetWriter w(0, 8, -1, false);
    for (int code = 0; code <= 0xA441; ++code) {
      const int width = code > 0x20 && code < 0x7F ? 7 : code >= 0xA440 ? 15 : 0;
      if (!width) {
        w.add_empty();
        continue;
      }
      A_SURFACE g;
      g.create(width, 14, 8);
      g.fill_rect(0, 0, width, 14, 255);
      w.add(g, 0, 1);
    }
    lrfuzz::put("font/BLOCK16.fts", std::string("\x10\0\0\0\0\0\0\0", 8));
    return w.write(lrfuzz::dir() + "/font/BLOCK16");
  }();
  if (!written) std::abort();
}

// A text the lobby draws: onto a small surface, clipped, in both the plain and the shadowed way.
void Draw(A_SURFACE* s, const char* text, int32_t y) {
  Writer.DrawTextOn(text, 2, y, 0x7FFF, s);
  Writer.DrawShadowTextOn(text, -20, y + 3, 0x7FDA, 0x2D27, s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  WriteBlockFont();
  A_FONT font;
  if (!Writer.LoadFont("font\\block16", &font)) std::abort();
  Writer.SetFont(&font);
  const auto p = lrfuzz::parts(data, size, 7);
  for (size_t i = 0; i < 7; ++i) {
    if (p[i].empty()) std::remove((lrfuzz::dir() + "/" + kFiles[i]).c_str());
    else lrfuzz::put(kFiles[i], p[i]);
  }
  A_SURFACE s;
  s.create(160, 60, 16);

  // The text table and the phrases: every row and phrase as the panels draw them.
  const LobbyTextSource source = LoadLobbyTexts();
  if (source != LobbyTextSource::kNone) lrfuzz::accepted();
  for (int32_t i = 0; i < LOBBY_TEXT_ROWS; ++i) Draw(&s, LobbyText(i), i % 50);
  for (const auto& t : LobbyPhrases.userTexts) {
    char text[sizeof t + 1];
    FieldText(text, t, sizeof t);
    Draw(&s, text, 10);
  }
  for (const auto& q : QuickPhrases) {
    char phrase[sizeof q + 1];
    FieldText(phrase, q, sizeof q);
    Draw(&s, phrase, 20);
  }
  for (const auto& a : LobbyPhrases.addressees) {
    char name[NICKNAME_SIZE + 1];
    CopyFieldText(name, sizeof name, a, NICKNAME_SIZE);
    Draw(&s, name, 30);
  }
  // The phrases written back on leaving read back the same; a table read (or made from its text
  // source, which writes it) is read again as it was.
  const LobbyPhraseFileData phrases = LobbyPhrases;
  char rows[LOBBY_TEXT_ROWS][LOBBY_TEXT_WIDTH];
  std::memcpy(rows, LobbyTextRows, sizeof rows);
  if (!SaveLobbyPhraseFile()) std::abort();
  const LobbyTextSource again = LoadLobbyTexts();
  if (std::memcmp(&phrases, &LobbyPhrases, sizeof phrases) != 0) std::abort();
  if (source != LobbyTextSource::kNone && (again != LobbyTextSource::kTable || std::memcmp(rows, LobbyTextRows, sizeof rows) != 0))
    std::abort();

  // The contract: its shown lines drawn; a table made from the text reads back the same.
  LoadContract();
  if (Contract) {
    for (int32_t k = 0; k < 10; ++k) {
      const int32_t line = Contract->topLine + k;
      if (line >= 0 && line < 150) Draw(&s, Contract->lines[line], k * 6);
    }
    const ContractTextData kept = *Contract;
    LoadContract();
    if (!Contract || std::memcmp(&kept, Contract, sizeof kept) != 0) std::abort();
    FreeContract();
  }

  // The last account name: drawn in the login page's field and written back unchanged.
  std::memset(&OwnLogin, 0, sizeof OwnLogin);
  LoadAccountName();
  char name[sizeof OwnLogin.account + 1];
  CopyFixedField(name, sizeof name, OwnLogin.account, sizeof OwnLogin.account);
  Draw(&s, name, 40);
  const LoginRecord before = OwnLogin;
  SaveAccountName();
  std::memset(&OwnLogin, 0, sizeof OwnLogin);
  LoadAccountName();
  if (std::memcmp(before.account, OwnLogin.account, sizeof before.account) != 0) std::abort();

  // The service settings.
  ServiceConfig c;
  if (ReadServiceConfig("client.ini", &c)) lrfuzz::accepted();
  Writer.SetFont(nullptr);
  Writer.FreeFont(&font);
  s.free();
  lrfuzz::forget();
  return 0;
}

void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  lrfuzz::setup();
  std::string table(LOBBY_TEXT_ROWS * LOBBY_TEXT_WIDTH, '\0');
  for (int32_t i = 0; i < LOBBY_TEXT_ROWS; ++i) {
    char row[LOBBY_TEXT_WIDTH];
    std::snprintf(row, sizeof row, "text %d \xa4\x40\xa4\x41", i);
    std::memcpy(&table[size_t(i * LOBBY_TEXT_WIDTH)], row, std::strlen(row));
  }
  std::string phrases(342, '\0');
  std::memcpy(&phrases[0], "hello \xa4\x40", 8);
  std::memset(&phrases[120], 'q', 16);  // a quick phrase that fills its field
  std::memcpy(&phrases[312], "Friend1234", 10);
  std::string contract(9604, '\0');
  contract[0] = 3;
  std::memcpy(&contract[4], "First line", 10);
  std::memcpy(&contract[68], "\xa4\x40\xa4\x41 second", 11);
  const std::string ini = "login_server=127.0.0.1\nlogin_port=3790\nlobby_keepalive_ms=30000\n";
  seeds->push_back(lrfuzz::join({table, "", phrases, contract, "", "player01", ini}));
  seeds->push_back(lrfuzz::join({"", "one,x\r\ntwo \xa4\x40\r\n\xa4", "", "", "Terms\r\n\xa4\x40 line two\r\n", "ab", ""}));
  seeds->push_back(lrfuzz::join({"", "row", std::string(341, 'x'), std::string(9604, '\xff'), "", "", "login_server=a\n"}));
}
