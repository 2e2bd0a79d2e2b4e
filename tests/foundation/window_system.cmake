# The real window under Xvfb, clicked with xdotool (not under the sanitizers: SDL and X).
add_executable(lr_window_demo ${CMAKE_CURRENT_LIST_DIR}/window_demo.cpp)
target_include_directories(lr_window_demo PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(lr_window_demo PRIVATE foundation lr_picset_writer a_lib lr_platform)
add_test(NAME window_system_test
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/window_system_test.sh $<TARGET_FILE:lr_window_demo>
          ${CMAKE_BINARY_DIR}/testtmp/window_system_test)
set_tests_properties(window_system_test PROPERTIES TIMEOUT 90 LABELS nosan SKIP_RETURN_CODE 77)
# The demo driven by a headless input script (runs everywhere, sanitizers included).
add_test(NAME window_headless_test
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/window_headless_test.sh $<TARGET_FILE:lr_window_demo>
          ${CMAKE_BINARY_DIR}/testtmp/window_headless_test)
set_tests_properties(window_headless_test PROPERTIES TIMEOUT 90)
