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
# The real program's login pages and lobby against the test service, headless with scripted input:
# a new account made and logged in, the modify form with the service down, the lost link and the
# reconnect question.
if(LR_CONTENT AND TARGET lanternroad)
  add_test(NAME lanternroad_lobby_login
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/lobby_login_runs.sh ${LR_GAME_DIR}
            $<TARGET_FILE:netplay_game_service> ${CMAKE_BINARY_DIR}/testtmp/lanternroad_lobby_login)
  set_tests_properties(lanternroad_lobby_login PROPERTIES TIMEOUT 240 LABELS "content;nosan")
endif()
