# Game messages as the network layer receives them.
lr_existing_targets(lr_fuzz_netplay_libs netplay board foundation A_NET a_lib lr_platform)
if(TARGET netplay)
  lr_fuzz_target(net_messages LIBS ${lr_fuzz_netplay_libs})
endif()
