// The platform core: virtual clock, resource name resolution, message boxes, instance lock.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cstdio>
#include <unistd.h>

#include "platform/platform.h"
#include "support/test_support.h"

namespace {

TEST(ClockTest, VirtualClockStepsOnReadAndJumpsOnSleep) {
  ASSERT_TRUE(plat::headless());
  uint32_t a = plat::ticks();
  uint32_t b = plat::ticks();
  EXPECT_GT(b - a, 0u);
  EXPECT_LT(b - a, 10u);
  uint64_t real_before = plat::real_ms();
  plat::sleep_ms(60000);
  uint32_t c = plat::ticks();
  EXPECT_GE(c - b, 60000u);
  EXPECT_LT(plat::real_ms() - real_before, 30000u);  // no real minute passed (however loaded the machine)
}

TEST(PathTest, ComponentsMatchWithoutRegardToCase) {
  std::string data = lrtest::scratch_dir("paths_data");
  std::string write = lrtest::scratch_dir("paths_write");
  lrtest::write_file(data + "/Interface/BookStore.idx1", "d");
  lrtest::write_file(write + "/saved/one.sav", "w");
  plat::set_data_dir(data);
  plat::set_write_dir(write);
  EXPECT_EQ(plat::resolve_read("interface\\bookstore.IDX1"), data + "/Interface/BookStore.idx1");
  EXPECT_EQ(plat::resolve_read("SAVED/ONE.sav"), write + "/saved/one.sav");
  EXPECT_EQ(plat::resolve_read("interface\\missing"), "");
  EXPECT_EQ(plat::resolve_read("..\\etc\\passwd"), "");
  EXPECT_EQ(plat::resolve_write("SAVED\\New\\two.sav"), write + "/saved/New/two.sav");
  // Written files shadow the data folder's copy.
  lrtest::write_file(write + "/interface/bookstore.idx1", "w");
  EXPECT_EQ(plat::resolve_read("Interface\\BookStore.idx1"), write + "/interface/bookstore.idx1");
  plat::set_write_dir("");
  plat::set_data_dir(".");
}

// A folder is listed once for many look-ups of names spelt in another case, and again only when
// an entry was added or removed there, by the program or by anyone else.
TEST(PathTest, FolderListingsAreKeptUntilTheFolderChanges) {
  std::string data = lrtest::scratch_dir("listing_data");
  lrtest::write_file(data + "/Interface/Dice.idx1", "d");
  plat::set_data_dir(data);
  plat::set_write_dir("");
  const uint64_t before = plat::listings_read();
  for (int i = 0; i < 50; ++i) ASSERT_EQ(plat::resolve_read("interface\\dice.idx1"), data + "/Interface/Dice.idx1");
  EXPECT_EQ(plat::listings_read() - before, 2u) << "the data folder and Interface, once each";
  EXPECT_EQ(plat::resolve_read("interface\\New.pic1"), "");
  lrtest::write_file(data + "/Interface/new.PIC1", "n");
  EXPECT_EQ(plat::resolve_read("interface\\New.pic1"), data + "/Interface/new.PIC1");
  ASSERT_EQ(std::remove((data + "/Interface/new.PIC1").c_str()), 0);
  EXPECT_EQ(plat::resolve_read("interface\\New.pic1"), "");
  plat::set_data_dir(".");
}

TEST(MessageBoxTest, HeadlessBoxIsRecordedNotShown) {
  plat::clear_message_boxes();
  plat::message_box("caption", "text");
  ASSERT_EQ(plat::message_boxes().size(), 1u);
  EXPECT_EQ(plat::message_boxes()[0].caption, "caption");
  EXPECT_EQ(plat::big5_to_utf8("\xA4\xA4"), "\xE4\xB8\xAD");
}

// Runs this test program again as a second process that only tries the lock.
int try_lock_in_other_process(const std::string& dir) {
  pid_t child = fork();
  if (child == 0) {
    setenv("LR_LOCK_PROBE_DIR", dir.c_str(), 1);
    execl("/proc/self/exe", "probe", "--gtest_filter=InstanceLockTest.Probe", static_cast<char*>(nullptr));
    _exit(99);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstanceLockTest, Probe) {
  const char* dir = getenv("LR_LOCK_PROBE_DIR");
  if (!dir) GTEST_SKIP() << "only run as the second process";
  plat::set_data_dir(dir);
  _exit(plat::acquire_instance_lock("Good Lantern Road Tycoon !") ? 10 : 20);
}

TEST(InstanceLockTest, SecondProcessIsRefused) {
  std::string dir = lrtest::scratch_dir("instance");
  plat::set_data_dir(dir);
  plat::set_write_dir("");
  EXPECT_EQ(try_lock_in_other_process(dir), 10);  // free: the other process gets it
  ASSERT_TRUE(plat::acquire_instance_lock("Good Lantern Road Tycoon !"));
  EXPECT_EQ(try_lock_in_other_process(dir), 20);
  plat::release_instance_lock();
  EXPECT_EQ(try_lock_in_other_process(dir), 10);
  plat::set_data_dir(".");
}

}  // namespace
