# Board view: camera and coordinates, drawing, picking, area queries, building influence and the
# map overview; the content test walks every shipped board.
lr_existing_targets(lr_view_libs board foundation A_NET a_lib lr_platform)
lr_test(map_view_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/map/map_view_test.cpp ${CMAKE_CURRENT_LIST_DIR}/view_fixture.cpp
        ${CMAKE_CURRENT_LIST_DIR}/map_fixture.cpp LIBS ${lr_view_libs} lr_picset_writer TIMEOUT 60)
lr_test(view_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/map/view_content_test.cpp
        LIBS ${lr_view_libs} TIMEOUT 120 LABELS content)
lr_test(influence_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/map/influence_test.cpp ${CMAKE_CURRENT_LIST_DIR}/view_fixture.cpp
        ${CMAKE_CURRENT_LIST_DIR}/map_fixture.cpp LIBS ${lr_view_libs} lr_picset_writer TIMEOUT 60)
