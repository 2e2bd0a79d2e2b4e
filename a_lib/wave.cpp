#include "a_lib/wave.h"

#include <cstring>

#include "a_lib/a_file.h"
#include "a_lib/a_util.h"

namespace {

uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

struct Chunk {
  int32_t data_offset = 0;  // first byte of the chunk's contents
  int32_t size = 0;         // declared size of the contents
};

// Finds the chunk `id` among the chunks from `offset` up to `end`; chunks are padded to even sizes.
bool find_chunk(A_FILE& f, int32_t offset, int32_t end, const char* id, Chunk* out) {
  unsigned char header[8];
  while (offset <= end - 8) {
    if (!f.seek(offset) || f.read(header, 8) != 8) return false;
    uint32_t size = le32(header + 4);
    if (std::memcmp(header, id, 4) == 0) {
      out->data_offset = offset + 8;
      out->size = size > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(size);
      return true;
    }
    int64_t next = static_cast<int64_t>(offset) + 8 + size + (size & 1);
    if (next > end) return false;
    offset = static_cast<int32_t>(next);
  }
  return false;
}

// Reads the "fmt " chunk into a new format block.
int read_format(A_FILE& f, int32_t riff_end, A_WAVEFORMATEX** format) {
  Chunk fmt;
  if (!find_chunk(f, 12, riff_end, "fmt ", &fmt)) return A_WAVE_ERR_NO_CHUNK;
  if (fmt.size < 16) return A_WAVE_ERR_FORMAT;
  if (!f.seek(fmt.data_offset)) return A_WAVE_ERR_READ;
  unsigned char head[16];
  if (f.read(head, 16) != 16) return A_WAVE_ERR_READ;
  uint16_t extra = 0;
  if ((head[0] | head[1] << 8) != A_WAVE_FORMAT_PCM) {
    unsigned char n[2];
    if (f.read(n, 2) != 2) return A_WAVE_ERR_READ;
    extra = static_cast<uint16_t>(n[0] | n[1] << 8);
    // The extra bytes belong to the chunk; a count beyond it is a broken file, not a read.
    if (18 + static_cast<int32_t>(extra) > fmt.size) return A_WAVE_ERR_FORMAT;
  }
  auto* block = static_cast<A_WAVEFORMATEX*>(A_ALLOC(18 + extra));
  if (!block) return A_WAVE_ERR_MEMORY;
  std::memcpy(block, head, 16);
  block->extra_size = extra;
  if (extra && f.read(reinterpret_cast<unsigned char*>(block) + 18, extra) != extra) {
    A_FREE(block);
    return A_WAVE_ERR_FORMAT;
  }
  *format = block;
  return 0;
}

int read_data(A_FILE& f, int32_t riff_end, int32_t file_size, int32_t* size, uint8_t** data) {
  Chunk chunk;
  if (!find_chunk(f, 12, riff_end, "data", &chunk)) return A_WAVE_ERR_NO_CHUNK;
  // A declared size past the end of the file is a truncated file: never allocate for it.
  if (chunk.size > file_size - chunk.data_offset) return A_WAVE_ERR_DATA;
  auto* bytes = static_cast<uint8_t*>(A_ALLOC(chunk.size > 0 ? chunk.size : 1));
  if (!bytes) return A_WAVE_ERR_MEMORY;
  if (!f.seek(chunk.data_offset) || f.read(bytes, chunk.size) != chunk.size) {
    A_FREE(bytes);
    return A_WAVE_ERR_DATA;
  }
  *size = chunk.size;
  *data = bytes;
  return 0;
}

}  // namespace

int a_wave_load(const char* name, int32_t* size, A_WAVEFORMATEX** format, uint8_t** data) {
  *size = 0;
  *format = nullptr;
  *data = nullptr;
  A_FILE f;
  if (!name || f.open_read(name) == 0) return A_WAVE_ERR_OPEN;
  int32_t file_size = f.size();
  unsigned char riff[12];
  int err = 0;
  if (file_size < 12 || f.read(riff, 12) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    err = A_WAVE_ERR_FORMAT;
  }
  int32_t riff_end = file_size;
  if (!err) {
    int64_t declared = 8 + static_cast<int64_t>(le32(riff + 4));
    if (declared < riff_end) riff_end = static_cast<int32_t>(declared);
    err = read_format(f, riff_end, format);
  }
  if (!err) {
    err = read_data(f, riff_end, file_size, size, data);
    if (err) {
      A_FREE(*format);
      *format = nullptr;
    }
  }
  f.close();
  return err;
}
