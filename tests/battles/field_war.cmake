# The field war: the model (rules, tactics, the computer's orders) without pictures.
if(TARGET battles)
  lr_test(field_war_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/field_war_test.cpp LIBS ${lr_battle_libs} TIMEOUT 60)
endif()
# The shown battle with the built game's pictures: played with the mouse, and alike at any clock step.
if(TARGET battles AND LR_CONTENT)
  lr_test(field_war_screen_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/field_war_screen_content_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/board/map_fixture.cpp
          LIBS ${lr_battle_libs} TIMEOUT 120 LABELS content)
endif()
# Lock-step field wars between real processes on loopback.
if(TARGET battles AND TARGET lr_net_node_support)
  add_executable(field_war_node ${CMAKE_CURRENT_LIST_DIR}/field_war_node.cpp)
  target_include_directories(field_war_node PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(field_war_node PRIVATE lr_net_node_support ${lr_battle_libs} Threads::Threads)
  lr_test(field_war_network_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/field_war_network_test.cpp LIBS ${lr_battle_libs}
          TIMEOUT 200)
  add_dependencies(field_war_network_test field_war_node)
endif()
# Copies of the real program, each with a scripted human player, fight a field war from the
# walk-by in lock step (system/field_war_copies.sh): two copies to the end, and three where the
# defender's copy, or the attacker's (the server), is killed in the battle and the other fighter's
# finishes it while the third watches, and three where the watcher lies (forged battle messages).
if(LR_CONTENT AND TARGET lanternroad)
  add_test(NAME lanternroad_network_field_war
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/field_war_copies.sh ${LR_GAME_DIR}
            ${CMAKE_BINARY_DIR}/testtmp/lanternroad_network_field_war 2 3:1 3:0 3:forge)
  set_tests_properties(lanternroad_network_field_war PROPERTIES TIMEOUT 300 LABELS "content;nosan")
endif()
# The front end: the give-up fine, what is given back after the battle, the aftermath by result.
if(TARGET battles)
  lr_test(field_war_front_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/field_war_front_test.cpp LIBS ${lr_battle_libs} TIMEOUT 60)
endif()
