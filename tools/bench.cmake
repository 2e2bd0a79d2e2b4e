# lr_blit_bench: our blitters against SDL2's software blitter (Google Benchmark; not a test).
# SDL is linked here only to compare with; the game's code never includes it outside platform/.
find_package(benchmark QUIET)
pkg_check_modules(LR_BENCH_SDL2 QUIET IMPORTED_TARGET sdl2)
if(benchmark_FOUND AND LR_BENCH_SDL2_FOUND)
  add_executable(lr_blit_bench ${CMAKE_CURRENT_LIST_DIR}/bench/blit_bench.cpp)
  target_link_libraries(lr_blit_bench PRIVATE lr_picset_writer a_lib lr_platform benchmark::benchmark
                        PkgConfig::LR_BENCH_SDL2)
endif()
