// RIFF/WAVE reading for the sound layer: the format block and the whole "data" chunk of a file.
#pragma once

#include <cstdint>

// The format block as a wave file stores it: 18 bytes, followed by `extra_size` extra bytes for
// formats other than PCM.
#pragma pack(push, 1)
struct A_WAVEFORMATEX {
  uint16_t format_tag;
  uint16_t channels;
  uint32_t samples_per_sec;
  uint32_t avg_bytes_per_sec;
  uint16_t block_align;
  uint16_t bits_per_sample;
  uint16_t extra_size;
};
#pragma pack(pop)
static_assert(sizeof(A_WAVEFORMATEX) == 18);

constexpr uint16_t A_WAVE_FORMAT_PCM = 1;

// Error codes of a_wave_load (0 is success).
constexpr int A_WAVE_ERR_MEMORY = 0xE000;     // an allocation failed
constexpr int A_WAVE_ERR_OPEN = 0xE100;       // the file cannot be opened
constexpr int A_WAVE_ERR_FORMAT = 0xE101;     // not RIFF/WAVE, "fmt " too short, bad extra bytes
constexpr int A_WAVE_ERR_READ = 0xE102;       // the format block cannot be read
constexpr int A_WAVE_ERR_DATA = 0xE103;       // the data chunk ends early
constexpr int A_WAVE_ERR_NO_CHUNK = 0xE104;   // a required chunk is missing

// Reads a wave file (resource name or host path; packages apply). On success *format (18 bytes
// plus its extra bytes) and *data (*size bytes) are accounted blocks owned by the caller; on
// failure nothing stays allocated and the file is closed.
int a_wave_load(const char* name, int32_t* size, A_WAVEFORMATEX** format, uint8_t** data);
