# The internet lobby and the game-service client: wire records, handlers, utilities, and the client
# against the test game service over loopback.
lr_existing_targets(lr_lobby_libs netplay board foundation A_NET a_lib lr_platform)
lr_test(lobby_wire_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/lobby_wire_test.cpp LIBS ${lr_lobby_libs} TIMEOUT 60)
lr_test(lobby_handlers_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/lobby_handlers_test.cpp LIBS ${lr_lobby_libs}
        TIMEOUT 60 LABELS tsan)
lr_test(lobby_utils_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/lobby_utils_test.cpp LIBS ${lr_lobby_libs} TIMEOUT 60)
lr_test(lobby_data_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/lobby_data_test.cpp LIBS ${lr_lobby_libs} TIMEOUT 60)
lr_test(service_client_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/service_client_test.cpp LIBS ${lr_lobby_libs}
        TIMEOUT 120 LABELS tsan)
# The test game service as a program (loopback only; ports, accounts and life on its command line).
add_executable(netplay_game_service ${CMAKE_CURRENT_LIST_DIR}/game_service.cpp)
target_include_directories(netplay_game_service PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(netplay_game_service PRIVATE ${lr_lobby_libs} Threads::Threads)
add_dependencies(service_client_test netplay_game_service)
if(TARGET lr_picset_writer)
  lr_test(lobby_draw_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/lobby_draw_test.cpp LIBS lr_picset_writer ${lr_lobby_libs}
          TIMEOUT 60)
endif()
if(TARGET lr_picset_writer)
  lr_test(lobby_resources_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/lobby_resources_test.cpp
          LIBS lr_picset_writer ${lr_lobby_libs} TIMEOUT 60)
endif()
lr_test(lobby_input_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/lobby_input_test.cpp LIBS ${lr_lobby_libs} TIMEOUT 60)
if(TARGET lr_picset_writer)
  lr_test(lobby_loop_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/lobby_loop_test.cpp LIBS lr_picset_writer ${lr_lobby_libs}
          TIMEOUT 120 LABELS tsan)
endif()
if(TARGET lr_picset_writer)
  lr_test(login_screens_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_screens_test.cpp LIBS lr_picset_writer ${lr_lobby_libs}
          TIMEOUT 120 LABELS tsan)
endif()
# The online session's packets through its receive procedures, without a network.
lr_test(online_session_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_session_test.cpp LIBS ${lr_lobby_libs}
        TIMEOUT 60 LABELS tsan)
# The real program's login pages and lobby against the test service, headless with scripted input:
# a new account made and logged in, the modify form with the service down, the lost link and the
# reconnect question.
if(LR_CONTENT AND TARGET lanternroad)
  add_test(NAME lanternroad_lobby_login
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/lobby_login_runs.sh ${LR_GAME_DIR}
            $<TARGET_FILE:netplay_game_service> ${CMAKE_BINARY_DIR}/testtmp/lanternroad_lobby_login)
  set_tests_properties(lanternroad_lobby_login PROPERTIES TIMEOUT 240 LABELS "content;nosan")
endif()
# Two copies idle in the lobby (real time) against a service that drops links silent for 6 s: the
# keep-alive every 2 s keeps both logged in and the host's room open, and a join click after the
# idle spell works; with the keep-alive slower than the drop the service drops both (the check of
# the check). By hand, the sizes of a real service: lobby_idle_copies.sh ... 180 30000 60000 kept.
if(LR_CONTENT AND TARGET lanternroad)
  add_test(NAME lanternroad_lobby_idle
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/lobby_idle_copies.sh ${LR_GAME_DIR}
            $<TARGET_FILE:netplay_game_service> ${CMAKE_BINARY_DIR}/testtmp/lanternroad_lobby_idle 20 2000 6000 kept)
  set_tests_properties(lanternroad_lobby_idle PROPERTIES TIMEOUT 300 LABELS "content;nosan")
  add_test(NAME lanternroad_lobby_idle_dropped
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/lobby_idle_copies.sh ${LR_GAME_DIR}
            $<TARGET_FILE:netplay_game_service> ${CMAKE_BINARY_DIR}/testtmp/lanternroad_lobby_idle_dropped 12 600000 4000
            dropped)
  set_tests_properties(lanternroad_lobby_idle_dropped PROPERTIES TIMEOUT 300 LABELS "content;nosan")
endif()
# The network game's result for the lobby's report.
lr_test(net_end_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_end_test.cpp LIBS ${lr_lobby_libs} TIMEOUT 60)
# Copies of the real program from the start menu through the login page and the lobby into the
# games of rooms the first copy opens on the new-game page and the others join from the room list,
# started by the test service once full: a hosted-record and a joined-record game played to their
# turn limit with the end screen and the result reported, back to the lobby each time, and the
# service's accounts counting the games played; a hosted game through a bridge server; a member
# killed on the match screen (the session fails on every machine and the lobby comes back).
# tests/netplay/system/lobby_game_runs.sh also takes three and four copies and the other failures
# (a member that never connects, the server killed at the start).
if(LR_CONTENT AND TARGET lanternroad)
  add_test(NAME lanternroad_lobby_games
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/lobby_game_runs.sh ${LR_GAME_DIR}
            $<TARGET_FILE:netplay_game_service> $<TARGET_FILE:netplay_bridge_server>
            ${CMAKE_BINARY_DIR}/testtmp/lanternroad_lobby_games two:2:hosted,joined:10 bridge:2:hosted:8:bridge
            onmatch:3:hosted:10:kill=2@match)
  set_tests_properties(lanternroad_lobby_games PROPERTIES TIMEOUT 420 LABELS "content;nosan")
endif()
# Four copies through the bridge server play a hosted game to its turn limit: the server's copy ends
# with the others, none of them takes it for lost, and all four report the same scores.
if(LR_CONTENT AND TARGET lanternroad)
  add_test(NAME lanternroad_lobby_games_bridge4
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/lobby_game_runs.sh ${LR_GAME_DIR}
            $<TARGET_FILE:netplay_game_service> $<TARGET_FILE:netplay_bridge_server>
            ${CMAKE_BINARY_DIR}/testtmp/lanternroad_lobby_games_bridge4 four:4:hosted:12:bridge)
  set_tests_properties(lanternroad_lobby_games_bridge4 PROPERTIES TIMEOUT 240 LABELS "content;nosan")
endif()
