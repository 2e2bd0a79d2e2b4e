// The lobby connection's receive procedure: whole lobby replies, each a part of the input, through
// the client's dispatch into the lobby's handlers, as the lobby connection's thread hands them on.
#include "fuzz/fuzz_support.h"
#include "lobby_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lobbyfuzz::Feed(data, size, 16, LobbyReceiveBytes);
  return 0;
}

void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  const std::vector<std::string> replies = lobbyfuzz::LobbyReplies();
  for (size_t i = 0; i < replies.size(); i += 3) {
    std::vector<std::string> group(replies.begin() + long(i), replies.begin() + long(std::min(i + 3, replies.size())));
    seeds->push_back(lrfuzz::join(group));
  }
}
