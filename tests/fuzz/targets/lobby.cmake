# The game-service client's three receive procedures, with the lobby's handlers behind them, and
# the lobby's own files.
lr_existing_targets(lr_fuzz_lobby_libs netplay board foundation A_NET a_lib lr_platform)
if(TARGET netplay)
  lr_fuzz_target(lobby_receive LIBS ${lr_fuzz_lobby_libs})
  lr_fuzz_target(chat_receive LIBS ${lr_fuzz_lobby_libs})
  lr_fuzz_target(login_receive LIBS ${lr_fuzz_lobby_libs})
  # The lobby's own files (text table, phrases, contract, last account name, service settings).
  lr_fuzz_target(lobby_files LIBS lr_picset_writer ${lr_fuzz_lobby_libs})
endif()
