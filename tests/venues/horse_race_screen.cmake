# The horse race's screens: the hand, hit tests and page timing (no pixels), and the screens driven
# by scripted input with the built game's pictures.
lr_existing_targets(lr_race_screen_libs venues board netplay foundation A_NET a_lib lr_platform)
if(TARGET venues)
  lr_test(race_hand_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/minigames/race_hand_test.cpp LIBS ${lr_race_screen_libs} TIMEOUT 30)
endif()
if(TARGET venues AND LR_CONTENT)
  lr_test(horse_race_screen_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/minigames/horse_race_screen_content_test.cpp
          LIBS ${lr_race_screen_libs} TIMEOUT 180 LABELS content)
endif()
