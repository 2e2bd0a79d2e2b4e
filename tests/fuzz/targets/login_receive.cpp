// The login connection's receive procedure: replies to a login or an account request, each a part
// of the input, taken while a request waits for them.
#include <memory>

#include "fuzz/fuzz_support.h"
#include "lobby_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  lobbyfuzz::Start();
  auto account = std::make_unique<AccountRecord>(lobbyfuzz::StartAccount());
  for (std::string_view part : lrfuzz::parts(data, size, 8)) {
    if (part.empty()) continue;
    std::string copy(part);
    BeginLoginWait(account.get());
    const int32_t before = ClientDroppedReplies();
    LoginReceiveBytes(static_cast<int32_t>(copy.size()), copy.data());
    if (ClientDroppedReplies() == before) lrfuzz::accepted();
    EndLoginWait();
  }
  lobbyfuzz::Finish();
  lrfuzz::forget();
  return 0;
}

void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  auto word = [](std::initializer_list<int32_t> v) {
    std::string s;
    for (int32_t x : v) lrfuzz::put32(&s, x);
    return s;
  };
  seeds->push_back(lobbyfuzz::LoginReply());
  seeds->push_back(word({10000, 1}));
  seeds->push_back(lrfuzz::join({word({2010, 0, 0}), word({2013, 0, 1}), word({2014, 0, 1})}));
  std::string fetch = word({2012, 0, 0});
  AccountFormRecord f{};
  std::strcpy(f.account, "alice");
  std::strcpy(f.nickname, "Alice");
  fetch += lobbyfuzz::Bytes(f, WriteAccountForm);
  seeds->push_back(fetch);
}
