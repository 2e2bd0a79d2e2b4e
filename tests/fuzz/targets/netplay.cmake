# Game messages as the network layer receives them.
lr_existing_targets(lr_fuzz_netplay_libs netplay board foundation A_NET a_lib lr_platform)
if(TARGET netplay)
  lr_fuzz_target(net_messages LIBS ${lr_fuzz_netplay_libs})
endif()
# Readers of the venues: the horse race's files, the book and skill tables and the item stores'
# tables, each with what the rules then draw and sum over them.
if(TARGET venues)
  lr_fuzz_target(horse_files LIBS ${lr_fuzz_netplay_libs})
  lr_fuzz_target(study_tables LIBS ${lr_fuzz_netplay_libs})
  lr_fuzz_target(store_tables LIBS ${lr_fuzz_netplay_libs})
endif()
