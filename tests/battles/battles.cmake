# Battles: the battle records and their messages, the shared screens and helpers.
lr_existing_targets(lr_battle_libs battles board venues netplay foundation newlib A_NET a_lib lr_platform)
if(TARGET battles)
  lr_test(battle_records_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_records_test.cpp
          LIBS ${lr_battle_libs} TIMEOUT 60 LABELS tsan)
endif()
# Battle messages from a lying seat, type by type, and the engines' bounds.
if(TARGET battles)
  lr_test(battle_moments_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_moments_test.cpp
          LIBS ${lr_battle_libs} TIMEOUT 60)
endif()
# The shared screens with the built game's pictures (skipped without a game folder).
if(TARGET battles AND LR_CONTENT)
  lr_test(battle_screens_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_screens_content_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/board/map_fixture.cpp
          LIBS ${lr_battle_libs} TIMEOUT 120 LABELS content)
endif()
if(TARGET battles AND TARGET lr_picset_writer)
  lr_test(battle_panels_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_panels_test.cpp
          LIBS ${lr_battle_libs} lr_picset_writer TIMEOUT 60)
endif()
if(TARGET battles AND LR_CONTENT)
  lr_test(choice_frame_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/choice_frame_content_test.cpp
          LIBS ${lr_battle_libs} TIMEOUT 120 LABELS content)
endif()
# One machine of a network game for the two-machine test of the battle results.
if(TARGET battles AND TARGET lr_net_node_support)
  add_executable(battle_node ${CMAKE_CURRENT_LIST_DIR}/battle_node.cpp)
  target_include_directories(battle_node PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(battle_node PRIVATE lr_net_node_support ${lr_battle_libs} Threads::Threads)
  lr_test(battle_network_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_network_test.cpp LIBS ${lr_battle_libs}
          TIMEOUT 150 LABELS tsan)
  add_dependencies(battle_network_test battle_node)
endif()
# The siege model: formulas, units, missiles, set-up and schedule (no pictures).
if(TARGET battles)
  lr_test(siege_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/siege_test.cpp LIBS ${lr_battle_libs} TIMEOUT 60)
endif()
# Not a test: the siege model's timings (run by hand).
if(TARGET battles)
  add_executable(siege_bench ${CMAKE_CURRENT_LIST_DIR}/siege_bench.cpp)
  target_include_directories(siege_bench PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(siege_bench PRIVATE ${lr_battle_libs})
endif()
# The siege entry: who runs the battle, the entry's paths, the aftermath, the set-up screens.
if(TARGET battles AND LR_CONTENT)
  lr_test(siege_entry_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/siege_entry_content_test.cpp
          LIBS ${lr_battle_libs} TIMEOUT 120 LABELS content)
endif()
# The shown siege with the built game's pictures, played with the mouse (skipped without a game
# folder).
if(TARGET battles AND LR_CONTENT)
  lr_test(siege_screen_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/siege_screen_content_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/board/map_fixture.cpp
          LIBS ${lr_battle_libs} TIMEOUT 120 LABELS content)
endif()
# Siege war cards and skills on a small shown siege (no pictures).
if(TARGET battles)
  lr_test(siege_cards_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/siege_cards_test.cpp LIBS ${lr_battle_libs} TIMEOUT 60)
endif()
# The duel's rules, special attack table and computer cards (no pictures).
if(TARGET battles)
  lr_test(duel_rules_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/duel_rules_test.cpp LIBS ${lr_battle_libs} TIMEOUT 60)
endif()
# Three machines of a network game: two players' siege in lock step and a watcher.
if(TARGET battles AND TARGET lr_net_node_support)
  add_executable(siege_node ${CMAKE_CURRENT_LIST_DIR}/siege_node.cpp)
  target_include_directories(siege_node PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(siege_node PRIVATE lr_net_node_support ${lr_battle_libs} Threads::Threads)
  lr_test(siege_network_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/siege_network_test.cpp LIBS ${lr_battle_libs}
          TIMEOUT 200)
  add_dependencies(siege_network_test siege_node)
endif()
if(TARGET battles)
  lr_test(duel_front_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/duel_front_test.cpp LIBS ${lr_battle_libs} TIMEOUT 60)
endif()
if(TARGET battles)
  lr_test(duel_net_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/duel_net_test.cpp LIBS ${lr_battle_libs} TIMEOUT 120)
endif()
if(TARGET battles AND LR_CONTENT)
  lr_test(duel_screen_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/duel_screen_content_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/board/map_fixture.cpp LIBS ${lr_battle_libs} TIMEOUT 180 LABELS content)
endif()
