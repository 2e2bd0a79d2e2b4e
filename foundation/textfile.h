// The text file reader: every game text (tables, messages, talk, keyed lines, stage files) is a
// line-oriented Big5 file read by meaningful line, preferring its scrambled ".zt3" twin.
//
// A physical line is read in pieces of at most 255 bytes. Its text ends at the first LF, the first
// CR, or the first "//", whichever comes first; a line whose text has 3 bytes or more is meaningful.
// Line numbers count meaningful lines only, from 0. A file on disk is read once: its bytes are kept
// while the file stays the same (its size, change time and identity; a write by the program itself
// lets them go at once), and each lookup scans the kept bytes by the same rules as the file.
//
// Every lookup that writes text takes the destination's size, cuts at a character boundary and
// always terminates.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "a_lib/a_file.h"

constexpr int TEXT_LINE_MAX = 256;  // buffer size of one line (255 bytes and the NUL)

// The extension of every scrambled twin.
constexpr const char* TWIN_EXTENSION = ".zt3";

// A text file's bytes as read once, with its meaningful line count once counted (-1 before).
struct KeptTextBytes {
  std::string bytes;
  std::atomic<int32_t> lines{-1};
};

struct TextFileHandle {
  A_FILE file;
  std::shared_ptr<KeptTextBytes> kept;  // set: the lines come from these bytes, not from file
  int32_t keptPos = 0;
  int32_t lineCount = 0;  // meaningful lines
  int32_t cursor = 0;     // number of the next meaningful line
  char twinExt[5] = {};
  int32_t twin = 0;       // 1 when the twin was opened
};

// The byte mapping of the twins: a permutation that keeps 0x00-0x2F and 0x7F, rotates 0x30-0x7E
// by 23 within that range and XORs 0x80-0xFF with 0x5A. It never makes "//", CR, LF or NUL.
unsigned char TwinScramble(unsigned char b);
unsigned char TwinUnscramble(unsigned char b);

class TextFileReader {
 public:
  TextFileReader() = default;
  virtual ~TextFileReader() = default;
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // ---- Files ----
  int OpenPlainTextFile(const char* path, TextFileHandle& h);
  int OpenTextFile(const char* path, TextFileHandle& h, const char* extension);
  // n -1: the line at the cursor. Returns the length copied.
  int ReadTextLine(char* dst, int dstSize, TextFileHandle& h, int32_t n);
  void SeekTextLine(TextFileHandle& h, int32_t n);
  void CloseTextFile(TextFileHandle& h);
  int32_t CountMessages(const char* path);

  // ---- Lookups (each opens with the twin rule, scans and closes) ----
  // The first bracket field of meaningful line n, or "out of index".
  void FetchMessage(char* dst, int dstSize, const char* path, int32_t n);
  // The third field of the n-th line whose first field is `key` and, unless number is -1, whose
  // second field reads as `number`.
  void GetTalkLine(char* dst, int dstSize, const char* path, int32_t n, const char* key, int32_t number);
  int32_t CountTalkLines(const char* path, const char* key, int32_t number);
  // The second field of the n-th line whose first field is `key`.
  void GetKeyLine(char* dst, int dstSize, const char* path, int32_t n, const char* key);
  int32_t CountKeyLines(const char* path, const char* key);
  // A lookup that finds no line gives the first field of the file's last meaningful line (empty
  // for a file without one): callers that need a real line check the count first.

  // ---- Twins ----
  // Writes the twin of `path` (its name with every `from` replaced by `to`) unless it exists.
  void ScrambleTextFile(const char* path, const char* from, const char* to);

  // ---- String helpers (byte strings, byte positions) ----
  static int FindChar(const char* text, int byte, int start);
  static int FindText(const char* text, const char* sub, int start);
  static int RemoveChar(char* text, int byte, int start);
  static int DeleteChars(char* text, int start, int count);
  static int CopyTextRange(char* dst, int dstSize, const char* text, int start, int count);
  static int TextEquals(const char* a, const char* b);
  // Replaces every `from` by `to` within a 256-byte result (text must hold 256 bytes).
  static void ReplaceText(char* text, const char* from, const char* to);
  static int32_t BracketInt(const char* text, int open, int start);
  static int BracketInts(const char* text, int open, int32_t* values, int count, int start);
  // Copies one field's text; returns the position after the field's closing bracket (or the end).
  static int BracketText(char* dst, int dstSize, const char* text, int open, int start);
  static void FormatEvenNumber(int32_t n, char* dst, int dstSize);
  // Decimal value with an optional sign and leading digits; 0 when none.
  static int32_t ParseInt(const char* text);

 private:
  // Reads the next physical piece (at most 255 bytes, through its LF) into raw. Returns its raw
  // length, -1 at the end of the file. `textLen` receives the length of its text (the first LF and
  // the first CR dropped, cut at "//" or a NUL); the text goes to `text` when given, and `rawCut`
  // receives the number of raw bytes before the cut.
  int ReadPiece(TextFileHandle& h, char* raw, int* textLen, char* text = nullptr, int* rawCut = nullptr);
  // Opens path's bytes (kept or read now) or, for a file that is not kept (a package entry), the
  // file itself; 0 when neither opens.
  int OpenBytes(const char* path, TextFileHandle& h);
  int CountLines(TextFileHandle& h);
  void Rewind(TextFileHandle& h);
  int Lookup(char* dst, int dstSize, const char* path, int32_t n, const char* key, int32_t number, int fields);

  char line_[TEXT_LINE_MAX] = {};
  char work_[TEXT_LINE_MAX] = {};
};

// Writes a whole file through a temporary file and a rename, so a reader never sees half of it.
int WriteFileAtomically(const char* name, const void* data, int32_t size);

extern TextFileReader TextReader;      // every screen and loader
extern TextFileReader DiceTextReader;  // the dice gamble
