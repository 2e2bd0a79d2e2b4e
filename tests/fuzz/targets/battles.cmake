# The battles' readers: their messages as a receiving machine takes them (then the battle run on what
# came) and the duel's special attack table.
lr_existing_targets(lr_fuzz_battle_libs battles board venues netplay foundation newlib A_NET a_lib lr_platform)
if(TARGET battles)
  lr_fuzz_target(battle_messages LIBS ${lr_fuzz_battle_libs})
  lr_fuzz_target(special_attacks LIBS ${lr_fuzz_battle_libs})
endif()
