lr_test(textwriter_layout_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/textwriter_layout_test.cpp LIBS foundation a_lib TIMEOUT 30)
lr_test(anim_motion_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/anim_motion_test.cpp LIBS foundation a_lib TIMEOUT 30)
if(TARGET lr_picset_writer)
  lr_test(anim_frames_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/anim_frames_test.cpp
          LIBS foundation lr_picset_writer a_lib TIMEOUT 60)
  lr_test(popup_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/popup_test.cpp LIBS foundation lr_picset_writer a_lib TIMEOUT 120)
endif()
lr_test(popup_golden_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/popup_golden_test.cpp LIBS foundation a_lib TIMEOUT 60
        LABELS content)
if(TARGET lr_picset_writer)
  lr_test(textwriter_draw_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/textwriter_draw_test.cpp
          LIBS foundation lr_picset_writer a_lib TIMEOUT 60)
endif()
