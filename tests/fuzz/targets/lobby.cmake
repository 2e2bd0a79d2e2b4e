# The game-service client's three receive procedures, with the lobby's handlers behind them.
lr_existing_targets(lr_fuzz_lobby_libs netplay board foundation A_NET a_lib lr_platform)
if(TARGET netplay)
  lr_fuzz_target(lobby_receive LIBS ${lr_fuzz_lobby_libs})
  lr_fuzz_target(chat_receive LIBS ${lr_fuzz_lobby_libs})
  lr_fuzz_target(login_receive LIBS ${lr_fuzz_lobby_libs})
endif()
