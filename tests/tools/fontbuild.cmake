# The font builder, run as the build runs it, on the Debian fonts the content uses.
if(EXISTS /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc)
  lr_test(tools_fontbuild_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fontbuild_test.cpp LIBS a_lib lr_platform TIMEOUT 120
    LABELS nosan)
  target_compile_definitions(tools_fontbuild_test PRIVATE LR_FONTBUILD="$<TARGET_FILE:lr_fontbuild>")
  add_dependencies(tools_fontbuild_test lr_fontbuild)
endif()
