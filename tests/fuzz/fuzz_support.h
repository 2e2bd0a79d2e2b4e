// Shared by the fuzz targets: one scratch folder per process, the game's headless set-up, inputs
// that stand for several files, and the seed inputs each target writes for its corpus.
//
// A target defines LLVMFuzzerTestOneInput and lr_fuzz_seeds. Built with clang and LR_FUZZ it is a
// libFuzzer program; otherwise replay_main.cpp runs every file it is given through it (the CI
// replay of the corpus and of past crash inputs, under the sanitizers in their build).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The target's valid example inputs, written to its seed corpus by `fuzz_<name> --seeds DIR`.
void lr_fuzz_seeds(std::vector<std::string>* seeds);

namespace lrfuzz {

// Separates the files of an input that stands for several (a picture set's index and data...).
constexpr std::string_view kPartMark = "\n--lr-part--\n";

// The first `most` parts of an input (missing ones empty).
std::vector<std::string_view> parts(const uint8_t* data, size_t size, size_t most);
// The input made of these parts, for seeds.
std::string join(const std::vector<std::string>& parts);

// Once per process: the headless backend, the scratch folder as the data and write folder.
void setup();
// The scratch folder (created by setup).
const std::string& dir();
// Writes bytes to dir()/name (folders made); the host path.
std::string put(const std::string& name, std::string_view bytes);
// For seeds: setup(), then the built game's folder (LR_GAME_DIR; empty when not given).
std::string game_dir();
// The whole file at path (empty when it cannot be read), for seeds.
std::string read(const std::string& path);
// A target calls this when its reader took the input as valid: `--seeds` refuses to write a
// seed that no reader takes, so the corpus starts from valid files.
void accepted();
int accepted_count();
// After each input: message boxes and the log file forgotten, so long runs stay small.
void forget();

// A little-endian word appended to a byte string, for seeds.
void put32(std::string* s, int32_t v);
void put16(std::string* s, int16_t v);

}  // namespace lrfuzz
