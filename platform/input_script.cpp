// Headless scripted input: a file of timed mouse, key and text events, applied as the virtual
// clock reaches them, and frame shots written on request. The format is in README-input.md.
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <strings.h>
#include <vector>

#include "platform/input.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace plat {
namespace {

// Turns a text script into a list of events in time order and replays them through the input_*
// calls as ticks() advances. Loading parses the whole text first and then installs the list in one
// shared state. Each run gathers the events that are due while holding that state's mutex, and
// applies them once it is released. A wait or an await stops the gathering until a file appears or
// a log line matches, then moves the start time so that the later events keep their spacing. Log
// lines reach the awaits from outside, through a note call.
enum class Op { Move, Down, Up, Click, KeyDown, KeyUp, KeyPress, Text, Wheel, Close, Shot, Wait, Await };

// The op decides what the fields hold: Move has x, y in a, b; Click has the button in a and x, y
// in b, c; Wait has its limit in ms in a and the file name in text.
struct ScriptEvent {
  uint32_t time = 0;  // ms after the script was loaded
  Op op = Op::Move;
  int a = 0, b = 0, c = 0;
  std::string text;
};

// One instance serves the whole process. The mutex guards every field but awaiting, which is
// atomic so that logging can test it without the lock. Event times do not decrease along the list,
// and next is the index of the first event not yet taken.
struct Script {
  std::mutex mutex;
  std::vector<ScriptEvent> events;
  size_t next = 0;
  // The ticks() value the event times count from; a wait or await that ends moves it forward.
  uint32_t start = 0;
  std::string shot_dir;
  // Set by a successful load too, so a script loaded by a call is not replaced by the one
  // LR_INPUT_SCRIPT names.
  bool env_checked = false;
  uint64_t wait_began = 0;  // real ms at which a pending wait was first seen, 0 when none
  // The program's log lines since the last `await` was met (only kept while one is ahead).
  std::vector<std::string> noted;
  // Set while an `await` is ahead in the script: the log hands its lines over.
  std::atomic<bool> awaiting{false};
};

constexpr size_t kNotedLinesKept = 512;

// What a `wait` names: a file another process makes, in the shot folder unless the path is absolute.
std::string script_path(const std::string& name, const std::string& shot_dir) {
  return name[0] != '/' && !shot_dir.empty() ? shot_dir + "/" + name : name;
}

// Tests by opening for reading, so a file that cannot be read counts as absent, and one that is
// still being written already counts as present.
bool file_exists(const std::string& path) {
  std::ifstream f(path);
  return static_cast<bool>(f);
}

Script& script() {
  static Script s;
  return s;
}

struct KeyName {
  const char* name;
  int code;
};
const KeyName kKeyNames[] = {
    {"escape", key::Escape}, {"esc", key::Escape},      {"enter", key::Return},      {"return", key::Return},
    {"back", key::Back},     {"backspace", key::Back},  {"tab", key::Tab},           {"space", key::Space},
    {"pageup", key::PageUp}, {"pagedown", key::PageDown}, {"home", key::Home},       {"end", key::End},
    {"left", key::Left},     {"right", key::Right},     {"up", key::Up},             {"down", key::Down},
    {"insert", key::Insert}, {"delete", key::Delete},   {"ctrl", key::Control},      {"control", key::Control},
    {"shift", key::Shift},   {"alt", key::Alt},         {"pause", key::Pause},
};

// A key by name ("F12", "A", "7", "PageDown") or by number ("27", "0x7B"); 0 when unknown.
int parse_key(const std::string& s) {
  if (s.empty()) return 0;
  // A single digit is left to the character case below: "7" is the key '7' (0x37), while "27" is
  // code 27, Escape. Base 0 takes 0x as hexadecimal and a leading 0 as octal.
  if (std::isdigit(static_cast<unsigned char>(s[0])) && s.size() > 1) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 0);
    return (*end == 0 && v > 0 && v < key::Count) ? static_cast<int>(v) : 0;
  }
  if (s.size() == 1) {
    char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return ch;
    return 0;
  }
  // One-letter names have returned by now, so s[1] is a real character. "F12" gives 0x70 + 12 - 1
  // = 0x7B.
  if ((s[0] == 'f' || s[0] == 'F') && std::isdigit(static_cast<unsigned char>(s[1]))) {
    int n = std::atoi(s.c_str() + 1);
    return (n >= 1 && n <= 12 && s.size() <= 3) ? key::F1 + n - 1 : 0;
  }
  for (const auto& k : kKeyNames)
    if (strcasecmp(k.name, s.c_str()) == 0) return k.code;
  return 0;
}

int parse_button(const std::string& s) {
  if (s == "left") return 0;
  if (s == "right") return 1;
  if (s == "middle") return 2;
  return -1;
}

// The whole string must be a number. One too large for long is clamped by strtol and so still
// falls outside the range; out is left alone on failure.
bool parse_int(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end != 0 || v < -1000000 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

// One line into an event; false with a reason when it does not parse.
bool parse_line(const std::string& line, uint32_t& clock, ScriptEvent& ev, std::string& why) {
  std::istringstream in(line);
  std::string when, word;
  in >> when >> word;
  // "+200" after an event at 500 means 700; a plain "200" there is refused as going back.
  bool relative = !when.empty() && when[0] == '+';
  int t = 0;
  if (!parse_int(relative ? when.substr(1) : when, t) || t < 0) {
    why = "bad time \"" + when + "\"";
    return false;
  }
  ev.time = relative ? clock + static_cast<uint32_t>(t) : static_cast<uint32_t>(t);
  // The replay stops at the first event not yet due, so the times must not decrease. Equal times
  // are fine and run in file order.
  if (ev.time < clock) {
    why = "time goes back";
    return false;
  }
  clock = ev.time;
  std::vector<std::string> args;
  for (std::string a; in >> a;) args.push_back(a);
  // Sets the reason for a wrong count. A failed parse_int sets none, and the loader then reports
  // "bad number".
  auto need = [&](size_t n) {
    if (args.size() == n) return true;
    why = "\"" + word + "\" takes " + std::to_string(n) + " argument(s)";
    return false;
  };
  if (word == "move") {
    ev.op = Op::Move;
    return need(2) && parse_int(args[0], ev.a) && parse_int(args[1], ev.b);
  }
  if (word == "down" || word == "up") {
    ev.op = word == "down" ? Op::Down : Op::Up;
    if (!need(1)) return false;
    ev.a = parse_button(args[0]);
    if (ev.a < 0) why = "unknown button \"" + args[0] + "\"";
    return ev.a >= 0;
  }
  if (word == "click") {
    ev.op = Op::Click;
    if (args.size() == 2) args.insert(args.begin(), "left");
    if (!need(3)) return false;
    ev.a = parse_button(args[0]);
    if (ev.a < 0) why = "unknown button \"" + args[0] + "\"";
    return ev.a >= 0 && parse_int(args[1], ev.b) && parse_int(args[2], ev.c);
  }
  if (word == "keydown" || word == "keyup" || word == "press") {
    ev.op = word == "keydown" ? Op::KeyDown : word == "keyup" ? Op::KeyUp : Op::KeyPress;
    if (!need(1)) return false;
    ev.a = parse_key(args[0]);
    if (!ev.a) why = "unknown key \"" + args[0] + "\"";
    return ev.a != 0;
  }
  if (word == "text") {
    ev.op = Op::Text;
    // The rest of the line after one space, as typed.
    size_t at = line.find("text");
    // The time before the word has parsed as a number, so the first "text" found is the word
    // itself. Skipping 5 drops it and one separator; further spaces belong to the text.
    ev.text = at + 5 <= line.size() ? line.substr(at + 5) : std::string();
    if (ev.text.empty()) why = "\"text\" needs the text";
    return !ev.text.empty();
  }
  if (word == "wheel") {
    ev.op = Op::Wheel;
    return need(1) && parse_int(args[0], ev.a) && ev.a != 0;
  }
  if (word == "close") {
    ev.op = Op::Close;
    return need(0);
  }
  if (word == "shot") {
    ev.op = Op::Shot;
    if (!need(1)) return false;
    ev.text = args[0];
    return true;
  }
  if (word == "await") {
    ev.op = Op::Await;
    // The rest of the line after one space: the text a log line must hold.
    size_t at = line.find("await");
    ev.text = at + 6 <= line.size() ? line.substr(at + 6) : std::string();
    if (ev.text.empty()) why = "\"await\" needs the text";
    return !ev.text.empty();
  }
  if (word == "wait") {
    ev.op = Op::Wait;
    // Without a limit of its own, a wait gives up after 60000 ms.
    if (args.size() == 1) args.push_back("60000");
    if (!need(2)) return false;
    ev.text = args[0];
    return parse_int(args[1], ev.a) && ev.a > 0;
  }
  why = "unknown event \"" + word + "\"";
  return false;
}

void apply_event(const ScriptEvent& ev, const std::string& shot_dir) {
  switch (ev.op) {
    case Op::Move:
      input_mouse_move(ev.a, ev.b);
      break;
    case Op::Down:
      input_mouse_button(ev.a, true);
      break;
    case Op::Up:
      input_mouse_button(ev.a, false);
      break;
    case Op::Click:
      // The move comes first because button events record where the cursor is at that moment.
      input_mouse_move(ev.b, ev.c);
      input_mouse_button(ev.a, true);
      input_mouse_button(ev.a, false);
      break;
    case Op::KeyDown:
      input_key(ev.a, true);
      break;
    case Op::KeyUp:
      input_key(ev.a, false);
      break;
    case Op::KeyPress:
      input_key(ev.a, true);
      input_key(ev.a, false);
      break;
    case Op::Text:
      input_text(ev.text);
      break;
    case Op::Wheel:
      input_wheel(ev.a);
      break;
    case Op::Close:
      input_close_request();
      break;
    case Op::Wait:
    case Op::Await:
      break;  // met in run_input_script
    case Op::Shot: {
      const std::string path = script_path(ev.text, shot_dir);
      if (!save_window_image(path)) std::fprintf(stderr, "lanternroad: cannot write frame %s\n", path.c_str());
      break;
    }
  }
}

}  // namespace

bool load_input_script_text(std::string_view text, const std::string& base_dir, std::string* error) {
  std::vector<ScriptEvent> events;
  std::istringstream in{std::string(text)};
  std::string line;
  uint32_t clock = 0;
  for (int number = 1; std::getline(in, line); ++number) {
    // Lines ending in CR LF keep the CR after getline, and it would otherwise end up in typed text
    // or an await's pattern.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    ScriptEvent ev;
    std::string why;
    if (!parse_line(line.substr(first), clock, ev, why)) {
      if (error) *error = "line " + std::to_string(number) + ": " + (why.empty() ? "bad number" : why);
      return false;
    }
    events.push_back(std::move(ev));
  }
  // Reached once every line has parsed, so a bad script leaves the earlier one running.
  Script& s = script();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.events = std::move(events);
  s.next = 0;
  s.wait_began = 0;
  s.start = ticks();
  s.noted.clear();
  bool awaits = false;
  for (const ScriptEvent& ev : s.events) awaits = awaits || ev.op == Op::Await;
  s.awaiting.store(awaits);
  const char* frames = std::getenv("LR_FRAMES_DIR");
  // This folder serves relative wait names as well as shots.
  s.shot_dir = frames && *frames ? frames : base_dir;
  s.env_checked = true;
  return true;
}

bool load_input_script(const std::string& path, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::ostringstream all;
  all << f.rdbuf();
  size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  return load_input_script_text(all.str(), dir, error);
}

bool input_script_done() {
  Script& s = script();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Goes by events taken, and next moves on before they are applied. It is also true before the
  // first pump has loaded the script from the environment.
  return s.next >= s.events.size();
}

void run_input_script() {
  Script& s = script();
  std::vector<ScriptEvent> due;
  std::string shot_dir;
  bool check_env;
  {
    // The flag is claimed under the lock, so one caller does the load and a failed one is not
    // retried. The lock is dropped before loading, which takes the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(s.mutex);
    check_env = !s.env_checked;
    s.env_checked = true;
  }
  const char* path = check_env ? std::getenv("LR_INPUT_SCRIPT") : nullptr;
  if (path && *path) {
    std::string error;
    if (!load_input_script(path, &error))
      std::fprintf(stderr, "lanternroad: input script %s: %s\n", path, error.c_str());
  }
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.next >= s.events.size()) return;
    uint32_t elapsed = ticks() - s.start;
    while (s.next < s.events.size() && s.events[s.next].time <= elapsed) {
      const ScriptEvent& ev = s.events[s.next];
      if (ev.op == Op::Wait) {
        // Held until the file exists or the real-time limit passes; the events after it keep their
        // distances from it.
        const uint64_t now = real_ms();
        if (!s.wait_began) s.wait_began = now;
        const bool timed_out = now - s.wait_began >= static_cast<uint64_t>(ev.a);
        // Leaves next on the wait, so the following run tests it again; events gathered before it
        // are still applied.
        if (!timed_out && !file_exists(script_path(ev.text, s.shot_dir))) break;
        if (timed_out) std::fprintf(stderr, "lanternroad: input script: %s never came\n", ev.text.c_str());
        s.wait_began = 0;
        // A wait at 1000 met at 1800 moves start on by 800 and sets elapsed back to 1000, so an
        // event at 1200 comes 200 ms later.
        s.start += elapsed - ev.time;
        elapsed = ev.time;
        ++s.next;
        continue;
      }
      if (ev.op == Op::Await) {
        bool met = false;
        // Lines noted before the await's own time count too, back to the load or the last await
        // met. There is no time limit here.
        for (const std::string& line : s.noted) met = met || line.find(ev.text) != std::string::npos;
        if (!met) break;
        // Met: what follows keeps its distances from this moment on.
        s.start += elapsed - ev.time;
        elapsed = ev.time;
        s.noted.clear();
        ++s.next;
        bool more = false;
        for (size_t i = s.next; i < s.events.size(); ++i) more = more || s.events[i].op == Op::Await;
        s.awaiting.store(more);
        continue;
      }
      // Copied, since a load may replace the list once the lock is released.
      due.push_back(s.events[s.next++]);
    }
    shot_dir = s.shot_dir;
  }
  // Applied outside the lock: a shot reads the window, the events take the input lock.
  for (const auto& ev : due) apply_event(ev, shot_dir);
}

void input_script_note(std::string_view line) {
  Script& s = script();
  if (!s.awaiting.load()) return;
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.noted.size() >= kNotedLinesKept) s.noted.erase(s.noted.begin());
  s.noted.emplace_back(line);
}

}  // namespace plat
