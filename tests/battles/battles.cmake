# Battles: the battle records and their messages, the shared screens and helpers.
lr_existing_targets(lr_battle_libs battles board venues netplay foundation newlib A_NET a_lib lr_platform)
if(TARGET battles)
  lr_test(battle_records_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_records_test.cpp
          LIBS ${lr_battle_libs} TIMEOUT 60 LABELS tsan)
endif()
