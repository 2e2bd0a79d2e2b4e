// The one file object of the base library and the game: plain files and entries of ".apkg" packages.
#pragma once

#include <cstdint>
#include <cstdio>

class A_FILE_PKG;

// Every byte of a package entry is stored XORed with this value; the package tool uses the same.
constexpr unsigned char A_PKG_SCRAMBLE = 0xA5;
constexpr int A_PKG_ENTRY_SIZE = 40;
constexpr int A_PKG_NAME_SIZE = 32;

class A_FILE {
 public:
  A_FILE() = default;
  ~A_FILE() {}  // does not close: every open is matched by close()

  int open_write(const char* path);
  int open_update(const char* path);
  int open_read(const char* path);
  int close();

  int32_t size();
  int seek(int32_t offset);
  int32_t read(void* buffer, int32_t n);
  int write(const void* buffer, int32_t n);
  int read_line(char* buffer, int max);

  bool is_open() const { return handle_ != nullptr; }
  bool is_package() const { return package_ != 0; }
  int getc();  // next byte, -1 at the end

 private:
  void* handle_ = nullptr;  // FILE* or A_FILE_PKG*
  int32_t package_ = 0;
};

// The reader of one package entry.
class A_FILE_PKG {
 public:
  int open(const char* package_path, const char* entry_name);
  void close();
  int seek(int32_t offset);
  int32_t read(void* buffer, int32_t n);
  int getc();
  int read_line(char* buffer, int max);
  int32_t size() const { return entry_size_; }

 private:
  A_FILE file_;
  int32_t entry_offset_ = 0;
  int32_t entry_size_ = 0;
  int32_t position_ = 0;
};

// Files currently open through A_FILE (plain files, entries and the packages beneath them).
int32_t a_open_file_count();
// Opens through A_FILE since the program started (plain files and package entries).
int64_t a_files_opened();

// Told the full path of every file the program wrote (at the writer's close), removed or renamed
// onto, so that what keeps a file's contents can let them go. One watcher; nullptr for none.
using A_FILE_WRITE_WATCH = void (*)(const char* path);
void a_set_file_write_watch(A_FILE_WRITE_WATCH watch);
void a_note_file_written(const char* path);
