# Venues: the city visit's rules, the garrison and party drag rules, and the screens with the built
# game's pictures.
lr_existing_targets(lr_venue_libs venues board netplay foundation A_NET a_lib lr_platform)
if(TARGET venues)
  lr_test(city_visit_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/city/city_visit_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/board/map_fixture.cpp ${CMAKE_SOURCE_DIR}/tests/board/view_fixture.cpp
          LIBS ${lr_venue_libs} lr_picset_writer TIMEOUT 60)
  lr_test(general_drag_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/city/general_drag_test.cpp LIBS ${lr_venue_libs} TIMEOUT 30)
endif()
if(TARGET venues AND LR_CONTENT)
  lr_test(city_screen_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/city/city_screen_content_test.cpp
          LIBS ${lr_venue_libs} TIMEOUT 120 LABELS content)
endif()
if(TARGET venues)
  lr_test(venue_rules_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/venue_rules_test.cpp LIBS ${lr_venue_libs} TIMEOUT 60)
  lr_test(money_limits_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/money_limits_test.cpp LIBS ${lr_venue_libs} TIMEOUT 30)
endif()
# The mini-game gathering and the dice gamble's rules and messages, without a screen.
if(TARGET venues)
  lr_test(dice_gamble_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/minigames/dice_gamble_test.cpp LIBS ${lr_venue_libs} TIMEOUT 60)
endif()
if(TARGET venues AND LR_CONTENT)
  lr_test(dice_screen_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/minigames/dice_screen_content_test.cpp
          LIBS ${lr_venue_libs} TIMEOUT 120 LABELS content)
endif()
# One machine of a network game with the gathering and the dice gamble, started two and three times
# by the loopback test (which reads the built game folder's pictures and texts, and is skipped
# without one).
if(TARGET venues)
  add_executable(dice_node ${CMAKE_CURRENT_LIST_DIR}/minigames/dice_node.cpp)
  target_include_directories(dice_node PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(dice_node PRIVATE lr_net_node_support ${lr_venue_libs} Threads::Threads)
  lr_test(dice_network_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/minigames/dice_network_test.cpp LIBS ${lr_venue_libs}
          TIMEOUT 450 LABELS "tsan;content")
  add_dependencies(dice_network_test dice_node)
endif()

# One machine of a network game with the real bank, hospital, soldier draft and hotel, started twice
# by the two-machine test.
if(TARGET venues)
  add_executable(venue_node ${CMAKE_CURRENT_LIST_DIR}/venue_node.cpp)
  target_include_directories(venue_node PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(venue_node PRIVATE lr_net_node_support ${lr_venue_libs} Threads::Threads)
  lr_test(venue_network_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/venue_network_test.cpp LIBS ${lr_venue_libs}
          TIMEOUT 200 LABELS tsan)
  add_dependencies(venue_network_test venue_node)
endif()
