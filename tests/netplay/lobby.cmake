# The internet lobby and the game-service client: wire records, handlers, utilities, and the client
# against the test game service over loopback.
lr_existing_targets(lr_lobby_libs netplay board foundation A_NET a_lib lr_platform)
lr_test(lobby_wire_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/lobby_wire_test.cpp LIBS ${lr_lobby_libs} TIMEOUT 60)
lr_test(lobby_handlers_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/lobby_handlers_test.cpp LIBS ${lr_lobby_libs}
        TIMEOUT 60 LABELS tsan)
lr_test(lobby_utils_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/lobby_utils_test.cpp LIBS ${lr_lobby_libs} TIMEOUT 60)
