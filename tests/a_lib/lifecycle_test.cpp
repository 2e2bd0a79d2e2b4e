// The base services started and shut down twice in one process, as the program does once: each
// round must find the services as fresh as the first, and leave nothing behind for the exit checks.
// Also: the exit report does not wait for ever on a worker thread that never ends.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <string>
#include <thread>

#include "a_lib/a_dsound.h"
#include "a_lib/a_file.h"
#include "a_lib/a_graph.h"
#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "a_lib/a_wingdi.h"
#include "a_lib/sound_fixture.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "support/test_support.h"
#include "tools/apkg/pkg_writer.h"
#include "tools/picset_writer.h"

namespace {

const char kInstance[] = "Lifecycle Instance !";

int g_window_messages = 0;
// Counts the message, then hands it on so that the window keeps its default behaviour.
intptr_t counting_proc(plat::Window* w, uint32_t kind, uintptr_t wp, intptr_t lp) {
  ++g_window_messages;
  return plat::default_window_proc(w, kind, wp, lp);
}

// True when a fresh descriptor of the instance lock file gets the lock (flock locks belong to the
// open file, so this also sees a lock this process holds).
bool instance_lock_free(const std::string& folder) {
  // Looks the lock file up by its ending, so the test need not know how its name is formed. No
  // folder, no such file or a failed open all count as free.
  DIR* d = opendir(folder.c_str());
  if (!d) return true;
  std::string lock_file;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    // The length test comes first, as n.size() - 5 would wrap round for a shorter name.
    if (n.size() > 5 && n.compare(n.size() - 5, 5, ".lock") == 0) lock_file = folder + "/" + n;
  }
  closedir(d);
  if (lock_file.empty()) return true;
  int fd = ::open(lock_file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return true;
  // LOCK_NB makes a held lock fail at once instead of blocking the test. If the lock is obtained,
  // closing the descriptor gives it back.
  bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// Lives on the stack of round(), so the worker must have ended before that method returns.
struct WorkerArgs {
  std::atomic<int> done{0};
};

// Holds a block for 20 ms so that shut-down overlaps with it. The order matters: free the block,
// set done, then end the thread, so whoever waits for the thread count finds both already done.
void worker(void* arg) {
  auto* a = static_cast<WorkerArgs*>(arg);
  void* p = A_ALLOC(64);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  A_FREE(p);
  a->done = 1;
  a_end_thread();
}

class BaseServices : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir("base_services");
    write_ = dir_ + "/out";
    lrtest::write_file(dir_ + "/snd/beep.wav", soundtest::pcm_wave(300));
    std::string pkg, error;
    ASSERT_TRUE(lrtools::build_package({{"Line.txt", "first line\r\nsecond\r\n"}}, &pkg, &error)) << error;
    lrtest::write_file(dir_ + "/texts.apkg", pkg);
    A_SURFACE img;
    ASSERT_EQ(img.create(6, 4, 16), 1);
    img.fill_rect(0, 0, 6, 4, 0x7C00);
    picset::PicsetWriter w(0, 16);
    ASSERT_TRUE(w.add(img));
    ASSERT_TRUE(w.write(dir_ + "/pic/box"));
    // Puts a file into the write folder, so the folder exists before the lock and the log need it.
    lrtest::write_file(write_ + "/keep", "");
    plat::set_data_dir(dir_);
    plat::set_write_dir(write_);
    // Boxes are kept for the whole process; clearing them lets the round's check see only its own.
    plat::clear_message_boxes();
  }
  void TearDown() override {
    // The folders are process-wide settings, so they are put back for the tests that follow.
    plat::set_write_dir("");
    plat::set_data_dir(".");
  }

  // Everything the program starts, used once, then shut down in reverse order.
  void round(uint16_t colour) {
    SCOPED_TRACE(colour);
    // Counters run on for the whole process, so the round compares differences, not absolute
    // values.
    const A_MEM_COUNTERS mem_before = a_mem_counters();
    const int32_t files_before = a_open_file_count();

    ASSERT_TRUE(plat::acquire_instance_lock(kInstance));
    EXPECT_FALSE(instance_lock_free(write_));

    A_HWND window = a_create_window(0, 0, 800, 600, counting_proc, "round", A_WS_POPUP, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(plat::main_window(), window);
    ASSERT_EQ(a_set_display_mode(800, 600, 16), 1);
    A_SURFACE back;
    A_DIB_DC* dc = a_create_dib_surface(window, &back, 800, 600, 16);
    ASSERT_NE(dc, nullptr);
    // A fresh back buffer and window image: nothing of the round before shows.
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(back.row(300))[400], 0);
    // The image is one array of 800 pixels per row, so this is the pixel at x = 400, y = 300.
    EXPECT_EQ(plat::window_image()[300 * 800 + 400], 0);
    back.fill_rect(0, 0, 800, 600, colour);
    A_PIC pic;
    ASSERT_EQ(pic.load_pic("pic\\BOX"), 1);
    EXPECT_EQ(pic.get_frame(0)->draw_frame(&back, 10, 10), 1);
    plat::invalidate_all(window);
    plat::paint(window, reinterpret_cast<const uint16_t*>(dc->bits), dc->stride, 800, 600);
    EXPECT_EQ(plat::window_image()[300 * 800 + 400], colour);
    // The 6 x 4 picture was drawn at (10, 10), so (11, 11) lies inside it and shows its red
    // instead of the fill colour.
    EXPECT_EQ(plat::window_image()[11 * 800 + 11], 0x7C00);

    // Creating and painting the window may already have reached the window procedure, so counting
    // starts here.
    g_window_messages = 0;
    plat::post_message(plat::MSG_USER, 7, 0);
    plat::Message m;
    ASSERT_TRUE(plat::peek_message(m, true));
    plat::dispatch_message(m);
    EXPECT_EQ(g_window_messages, 1);
    EXPECT_EQ(plat::queued_message_count(), 0u);

    ASSERT_EQ(a_init_sound(window), 1);
    A_WAVE_SOUND beep;
    ASSERT_EQ(beep.load("SND\\beep.wav"), 1);
    ASSERT_EQ(beep.play(1, 0), 1);
    const plat::AudioBuffer handle = beep.buffer();
    // Skipped in the first round, when no handle is kept. In the second, the new device must not
    // reuse the old handle, or a stale one would reach a live buffer.
    if (last_handle_) {
      EXPECT_NE(handle, last_handle_);
      EXPECT_EQ(plat::audio_position(last_handle_), -1) << "a buffer of the device before is gone";
      EXPECT_FALSE(plat::audio_is_playing(last_handle_));
    }
    last_handle_ = handle;
    plat::advance_virtual(100);
    EXPECT_EQ(beep.is_stopped(), 0);
    EXPECT_GT(plat::audio_position(handle), 0);
    A_MP3_STREAM music;
    const std::string tone = std::string(LR_SOUND_FIXTURES) + "/short128.mp3";
    ASSERT_EQ(music.open(tone.c_str()), 1);
    ASSERT_EQ(music.play(0, 1), 1);
    soundtest::play_virtual(700);
    // The stream has a thread of its own, which virtual time does not drive, so its state is
    // awaited in real time.
    EXPECT_TRUE(soundtest::wait_real([&] { return music.play_state() == A_MP3_PLAYING; }));

    A_FILE f;
    // The path differs in case and separator from the packed Line.txt in texts.apkg and must still
    // be found. The line comes back without its CR LF.
    ASSERT_EQ(f.open_read("TEXTS\\line.TXT"), 1);
    char line[32];
    ASSERT_EQ(f.read_line(line, sizeof line), 1);
    EXPECT_STREQ(line, "first line");
    f.close();

    WorkerArgs args;
    ASSERT_GE(a_spawn_thread(worker, &args), 0);
    a_log("round %d", colour);

    // Shut-down, in reverse order.
    music.close();
    EXPECT_FALSE(music.thread_running());
    a_close_sound();  // under a sound still loaded: the device takes its buffers with it
    EXPECT_FALSE(plat::audio_is_open());
    EXPECT_EQ(plat::audio_position(handle), -1) << "a buffer of the closed device is gone";
    // The device has already taken the buffer, so freeing the sound afterwards must cope with a
    // handle that is gone.
    beep.free();
    pic.free();
    a_free_dib_surface(dc, &back);
    a_restore_display_mode();
    EXPECT_FALSE(plat::display_mode_set());
    plat::destroy_window(window);
    EXPECT_EQ(plat::main_window(), nullptr);
    plat::release_instance_lock();
    EXPECT_TRUE(instance_lock_free(write_));

    // The exit checks find everything returned (the report waits for the worker).
    a_mem_report();
    a_file_check();
    a_pic_check();
    EXPECT_EQ(args.done.load(), 1);
    EXPECT_EQ(a_thread_count.load(), 0);
    // The message after << is evaluated only on failure, so element 0 is not touched while the
    // list is empty.
    EXPECT_TRUE(plat::message_boxes().empty()) << plat::message_boxes()[0].caption;
    const A_MEM_COUNTERS mem_after = a_mem_counters();
    EXPECT_EQ(mem_after.live_block_count, mem_before.live_block_count);
    EXPECT_EQ(mem_after.alloc_size - mem_before.alloc_size, mem_after.free_size - mem_before.free_size);
    EXPECT_EQ(a_open_file_count(), files_before);
  }

  std::string dir_, write_;
  // Carries the sound handle from one round to the next; 0 means no round has played yet.
  plat::AudioBuffer last_handle_ = 0;
};

TEST_F(BaseServices, StartAndShutDownTwiceInOneProcess) {
  round(0x001F);
  // A failed ASSERT leaves only round(), so without this test the second round would start on
  // services still half open.
  if (HasFatalFailure()) return;
  round(0x03E0);
  // The colours 0x001F and 0x03E0 are logged as decimals 31 and 992. The second round appends to
  // the log rather than replacing it.
  EXPECT_EQ(lrtest::read_file(write_ + "/log.txt"), "round 31\r\nround 992\r\n");
}

TEST(ExitReport, GivesUpOnAWorkerThatNeverEnds) {
  // Static, because a lambda passed as a plain function pointer cannot capture locals; it also
  // keeps the flags valid should the thread outlive the test.
  static std::atomic<bool> release{false};
  static std::atomic<bool> ended{false};
  std::string dir = lrtest::scratch_dir("stuck_worker");
  plat::set_data_dir(dir);
  // With no write folder set, the log is expected in the data folder, where it is read below.
  plat::set_write_dir("");
  plat::clear_message_boxes();
  void* left = A_ALLOC(24);  // the report must still come, and show this block
  ASSERT_GE(a_spawn_thread(
                [](void*) {
                  while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                  ended = true;
                  a_end_thread();
                },
                nullptr),
            0);
  const uint64_t t0 = plat::real_ms();
  a_mem_report();
  const uint64_t waited = plat::real_ms() - t0;
  // The worker is let go only after the time is taken, so the report had to give up by itself.
  release = true;
  // The lower bound allows 100 ms for timer differences, the upper one 2 s for a busy machine.
  EXPECT_GE(waited, A_EXIT_THREAD_WAIT_MS - 100);
  EXPECT_LT(waited, A_EXIT_THREAD_WAIT_MS + 2000);
  EXPECT_NE(lrtest::read_file(dir + "/log.txt").find("1 worker thread(s) still running"), std::string::npos);
  ASSERT_FALSE(plat::message_boxes().empty());
  EXPECT_EQ(plat::message_boxes()[0].caption, "alloc_sum != free_sum");
  EXPECT_EQ(A_FREE(left), 1);
  // Waits about two seconds at most for the thread to leave, so that it does not spill into later
  // tests.
  for (int i = 0; i < 2000 && a_thread_count.load() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(ended.load());
  EXPECT_EQ(a_thread_count.load(), 0);
  plat::set_data_dir(".");
}

}  // namespace
