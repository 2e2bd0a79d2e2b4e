// Reading the free maps' description files and the king list.
#include "board/screens/free_map_info.h"

#include <cstdio>
#include <cstring>

#include "a_lib/a_util.h"
#include "foundation/textfile.h"

char MapSizeText[20];
char MapCastleText[8];
char MapNeutralText[8];
MapWinLine MapWinLines[kMapWinLines];
MapNotice MapNotices[kMapNotices];
int32_t MapWinLineCount = 0;
int32_t MapNoticeCount = 0;
char KingDescriptions[kFreeKingCount][256];

namespace {

// The first bracket's text of a line.
void FirstBracket(const char* line, char* dst, int dstSize) { TextFileReader::BracketText(dst, dstSize, line, '[', 0); }

// Position just after the next "]" at or after start (ASCII fields only), or -1.
int AfterClose(const char* line, int start) {
  const int p = TextFileReader::FindChar(line, ']', start);
  return p < 0 ? -1 : p + 1;
}

// Calls fn(line) for every meaningful line of the map's file; a missing file has shown its box.
template <class Fn>
void ForEachMapLine(int map, Fn fn) {
  char name[32];
  FreeMapFileName(name, sizeof name, map);
  TextFileHandle h;
  if (!TextReader.OpenTextFile(name, h, TWIN_EXTENSION)) return;
  for (int32_t i = 0; i < h.lineCount; ++i) {
    char line[TEXT_LINE_MAX];
    TextReader.ReadTextLine(line, sizeof line, h, i);
    fn(line);
  }
  TextReader.CloseTextFile(h);
}

}  // namespace

void FreeMapFileName(char* dst, int dstSize, int map) { std::snprintf(dst, static_cast<size_t>(dstSize), "one\\Map0%d.txt", map); }

int ParseMapKeyText(const char* line, const char* key, char* dst, int dstSize) {
  char first[TEXT_LINE_MAX];
  FirstBracket(line, first, sizeof first);
  const int keyLen = static_cast<int>(std::strlen(key));
  // The key opens the bracket and one separator follows it.
  if (std::strncmp(first, key, static_cast<size_t>(keyLen)) != 0 || first[keyLen] == 0) return 0;
  const char* rest = first + keyLen + 1;
  const int n = a_cut_length(rest, dstSize - 1);
  std::memcpy(dst, rest, static_cast<size_t>(n));
  dst[n] = 0;
  return 1;
}

int ParseMapWinLine(const char* line, MapWinLine* out) {
  char first[TEXT_LINE_MAX];
  FirstBracket(line, first, sizeof first);
  if (std::strcmp(first, "win") != 0) return 0;
  int p = AfterClose(line, 0);  // after "[win]"
  if (p < 0) return 0;
  out->number = TextFileReader::BracketInt(line, '[', p);
  if ((p = AfterClose(line, p)) < 0) return 0;
  out->kind = TextFileReader::BracketInt(line, '[', p);
  if ((p = AfterClose(line, p)) < 0) return 0;
  out->parameter = TextFileReader::BracketInt(line, '[', p);
  if ((p = AfterClose(line, p)) < 0) return 0;
  TextFileReader::BracketText(out->text, sizeof out->text, line, '[', p);
  return 1;
}

int ParseMapNotice(const char* line, MapNotice* out) {
  char first[TEXT_LINE_MAX];
  FirstBracket(line, first, sizeof first);
  if (std::strcmp(first, "notice") != 0) return 0;
  int p = AfterClose(line, 0);
  if (p < 0) return 0;
  out->number = TextFileReader::BracketInt(line, '[', p);
  if ((p = AfterClose(line, p)) < 0) return 0;
  TextFileReader::BracketText(out->text, sizeof out->text, line, '[', p);
  return 1;
}

void LoadMapInfo(int map) {
  ForEachMapLine(map, [](const char* line) {
    ParseMapKeyText(line, "size", MapSizeText, sizeof MapSizeText);
    ParseMapKeyText(line, "castle", MapCastleText, sizeof MapCastleText);
    ParseMapKeyText(line, "neutral", MapNeutralText, sizeof MapNeutralText);
  });
}

void LoadMapWinLines(int map) {
  for (MapWinLine& w : MapWinLines) w.text[0] = 0;
  MapWinLineCount = 0;
  ForEachMapLine(map, [](const char* line) {
    // Lines past the fifth are ignored; a parsed line fills the next record only when it is one.
    if (MapWinLineCount >= kMapWinLines) return;
    MapWinLine w = MapWinLines[MapWinLineCount];
    if (ParseMapWinLine(line, &w)) MapWinLines[MapWinLineCount++] = w;
  });
}

void LoadMapNotices(int map) {
  for (MapNotice& n : MapNotices) n.text[0] = 0;
  MapNoticeCount = 0;
  ForEachMapLine(map, [](const char* line) {
    if (MapNoticeCount >= kMapNotices) return;
    MapNotice n = MapNotices[MapNoticeCount];
    if (ParseMapNotice(line, &n)) MapNotices[MapNoticeCount++] = n;
  });
}

void LoadKingNames() {
  for (auto& d : KingDescriptions) d[0] = 0;
  TextFileHandle h;
  if (!TextReader.OpenTextFile("one\\AllKing.TXT", h, TWIN_EXTENSION)) return;
  for (int32_t i = 0; i < h.lineCount && i < kFreeKingCount; ++i) {
    char line[TEXT_LINE_MAX];
    TextReader.ReadTextLine(line, sizeof line, h, i);
    TextFileReader::BracketText(KingDescriptions[i], sizeof KingDescriptions[i], line, '[', 0);
  }
  TextReader.CloseTextFile(h);
}
