# The battles' pictures in the built game folder (skipped without one).
if(LR_CONTENT)
  lr_existing_targets(lr_battle_art_libs foundation a_lib lr_platform)
  lr_test(battle_art_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_art_content_test.cpp
          LIBS ${lr_battle_art_libs} TIMEOUT 120 LABELS content)
endif()
