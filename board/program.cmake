# The game program, built into the game folder beside its data. Its main() sits in a .cxx file so
# the folder library does not take it in.
add_executable(lanternroad ${CMAKE_CURRENT_LIST_DIR}/lanternroad_main.cxx)
target_link_libraries(lanternroad PRIVATE board)
set_target_properties(lanternroad PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LR_GAME_DIR})
