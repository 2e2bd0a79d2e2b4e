# The horse race: its rules, files and messages without a screen, and a two-machine race on loopback
# (each machine its own process, started by the test).
lr_existing_targets(lr_venue_libs venues board netplay foundation A_NET a_lib lr_platform)
if(TARGET venues)
  lr_test(horse_race_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/minigames/horse_race_test.cpp LIBS ${lr_venue_libs} TIMEOUT 60)
  add_executable(horse_node ${CMAKE_CURRENT_LIST_DIR}/minigames/horse_node.cpp)
  target_include_directories(horse_node PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(horse_node PRIVATE lr_net_node_support ${lr_venue_libs} Threads::Threads)
  lr_test(horse_network_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/minigames/horse_network_test.cpp LIBS ${lr_venue_libs}
          TIMEOUT 200 LABELS tsan)
  add_dependencies(horse_network_test horse_node)
endif()
