// The Linux layer under the game: clock, files, message boxes, threads and the single-instance lock.
// Game code includes only platform/ headers, never SDL, FFmpeg or socket headers.
//
// Two backends, chosen by name and never guessed: LR_BACKEND=headless (no window, no sound device,
// virtual clock, scripted input) or the SDL desktop backend (the default).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace plat {

enum class Backend { Sdl, Headless };

// The backend of this run: read once from LR_BACKEND ("headless" or "sdl"), unless set first.
Backend backend();
void set_backend(Backend b);
inline bool headless() { return backend() == Backend::Headless; }

// ---- Clock -------------------------------------------------------------------------------------
// Milliseconds since start, unsigned 32-bit: compare two readings by their difference.
// Headless: virtual time that advances by a fixed step on every read and by the full amount on
// every sleep, so busy-wait animations finish at once.
uint32_t ticks();
void sleep_ms(uint32_t ms);
// The same clock read without moving it: headless reads step the virtual clock, observers that
// only follow it (the sound device's cursors) must not.
uint32_t ticks_peek();
void set_virtual_step(uint32_t ms);  // headless read step, 1 ms by default
void advance_virtual(uint32_t ms);   // headless: move virtual time on without sleeping
// Wall-clock milliseconds, for pacing that must be real even headless (network time-outs).
uint64_t real_ms();

// ---- Local time --------------------------------------------------------------------------------
struct LocalTime {
  int year, month, day, hour, minute;  // month 1-12, day 1-31, hour 0-23
};
// The local wall-clock time. Headless: the fixed moment LR_LOCAL_TIME names ("YYYY-MM-DD HH:MM"),
// 2000-01-01 00:00 without it, so what a headless run writes does not depend on when it ran.
LocalTime local_time();

// ---- Files -------------------------------------------------------------------------------------
// Resource names use backslashes and any letter case ("interface\BookStore"). The data folder holds
// the game's files; the writable folder receives everything the game writes (by default the data
// folder). Each path component is matched without regard to case.
void set_data_dir(const std::string& dir);
void set_write_dir(const std::string& dir);
const std::string& data_dir();
const std::string& write_dir();

// The real path of an existing file or folder for reading: first the writable folder, then the
// data folder. Empty when the name exists in neither.
std::string resolve_read(const char* name);
// The real path to write a name to, in the writable folder: existing components are matched
// without regard to case, missing ones keep the name's spelling.
std::string resolve_write(const char* name);
// Folder listings are kept between look-ups and read again when a folder's change time moves;
// forget_listings drops them all, listings_read counts the folders listed so far.
void forget_listings();
uint64_t listings_read();
// Absolute or ./-relative names bypass the folders (tools and tests pass real paths).
bool is_host_path(const char* name);

// ---- Message boxes -----------------------------------------------------------------------------
// A plain OK box. With a display: a real dialog. Headless: a line on stderr plus a record that
// tests read. Never blocks headless.
void message_box(const char* caption, const char* text);
struct MessageBoxRecord {
  std::string caption;
  std::string text;
};
std::vector<MessageBoxRecord> message_boxes();
void clear_message_boxes();
// A question with Retry and Cancel: true for Retry. Recorded like a message box. Headless: Retry as
// many times as LR_BOX_RETRIES says (0 by default), then Cancel; never blocks.
bool ask_retry_cancel(const char* caption, const char* text);
// The desktop backend installs the real dialogs once a display exists.
using MessageBoxHandler = void (*)(const char* caption, const char* text);
void set_message_box_handler(MessageBoxHandler handler);
using RetryCancelHandler = bool (*)(const char* caption, const char* text);
void set_retry_cancel_handler(RetryCancelHandler handler);

// Big5 (code page 950) text as UTF-8, for desktop dialogs and logs meant for people.
std::string big5_to_utf8(const std::string& big5);

// ---- Threads -----------------------------------------------------------------------------------
// Starts a detached thread running proc(arg); false when no thread could be started. `awaited`:
// the program waits on the thread's work (a peer's messages), so the headless clock's sleeps give
// it its turn; a thread whose work the program never waits for (the music) gets none.
bool start_thread(void (*proc)(void*), void* arg, bool awaited = true);

// ---- Single instance ---------------------------------------------------------------------------
// Takes the lock file that stands for the single-instance mutex of the given name, in the
// writable folder. False when another process holds it.
bool acquire_instance_lock(const char* name);
void release_instance_lock();

}  // namespace plat
