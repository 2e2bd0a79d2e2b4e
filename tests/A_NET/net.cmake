# Network base: frames and the resend rules without sockets, then loopback connections.
lr_test(a_net_frames SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_test.cpp LIBS A_NET TIMEOUT 60 LABELS tsan)
lr_test(a_net_resend_logic SOURCES ${CMAKE_CURRENT_LIST_DIR}/resend_logic_test.cpp LIBS A_NET TIMEOUT 60 LABELS tsan)
lr_test(a_net_loopback SOURCES ${CMAKE_CURRENT_LIST_DIR}/loopback_test.cpp LIBS A_NET TIMEOUT 120 LABELS tsan)
lr_test(a_net_resend SOURCES ${CMAKE_CURRENT_LIST_DIR}/resend_test.cpp LIBS A_NET TIMEOUT 180 LABELS tsan)
# Offending and broken peers beside an honest one; admission and size edges.
lr_test(a_net_hostile SOURCES ${CMAKE_CURRENT_LIST_DIR}/hostile_test.cpp LIBS A_NET TIMEOUT 180 LABELS tsan)
lr_test(a_net_admission SOURCES ${CMAKE_CURRENT_LIST_DIR}/admission_test.cpp LIBS A_NET TIMEOUT 180 LABELS tsan)

# Loopback benchmark of A_EXT_TCP beside a plain TCP socket pair (run by hand, not by CTest).
add_executable(a_net_bench ${CMAKE_CURRENT_LIST_DIR}/net_bench.cpp)
target_link_libraries(a_net_bench PRIVATE A_NET Threads::Threads)
