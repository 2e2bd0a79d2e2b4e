// The chat connections' receive procedure: chat replies, each a part of the input, into the lobby's
// chat, notice, shop and server-line handlers.
#include "fuzz/fuzz_support.h"
#include "lobby_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lobbyfuzz::Feed(data, size, 16, ChatReceiveBytes);
  return 0;
}

void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  using lobbyfuzz::Line;
  seeds->push_back(lobbyfuzz::ChatReply({}, -1));
  seeds->push_back(lobbyfuzz::ChatReply({Line("Bob", "hello", 0), Line("Bob", "\x01", 4), Line("Sys", "notice", 5)}, 3));
  seeds->push_back(lrfuzz::join({lobbyfuzz::ChatReply({Line("Carl", "private", 3)}, 4),
                                 lobbyfuzz::ChatReply({Line("Sys", "", 6)}, 5)}));
}
