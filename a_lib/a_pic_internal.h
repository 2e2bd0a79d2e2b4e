// Shared between the picture set and the frame cache; not for callers of the library.
#pragma once

#include <string>

#include "a_lib/a_pic.h"

class A_FILE;

// "<name><ext>" for one file of a picture set.
std::string a_pic_file_name(const char* name, const char* ext);

// Results of a frame load.
enum { A_LOAD_OK = 0, A_LOAD_EMPTY = 1, A_LOAD_TOO_BIG = 2, A_LOAD_BAD = 3 };
int a_load_frame_status(A_PIC_FRAME& fr, const char* name, int32_t index, void* buffer, int32_t buffer_size);

// Reads packed bytes from f, unpacks exactly fr.unpacked_size bytes into dest and checks the spans.
// 1 with fr.data = dest, or 0 with fr.data null.
int a_unpack_frame(A_FILE& f, A_PIC_FRAME& fr, int32_t packed, uint8_t* dest);

// Whether frame `index` of the set really unpacks to `size` bytes (its stream is inflated and
// counted, nothing kept): a header that only claims a size larger than any cache is damaged.
bool a_frame_unpacks_to(const char* name, int32_t index, int32_t size);
