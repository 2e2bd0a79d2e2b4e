# Pictures of the popups, hover cards and digit sets, drawn by code (content/popups/popart.cpp).
find_package(PkgConfig REQUIRED)
pkg_check_modules(LR_POPART_FT REQUIRED IMPORTED_TARGET freetype2)
lr_content_generator(popup_pictures
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/popups/popart.cpp ${CMAKE_CURRENT_LIST_DIR}/popups/canvas.cpp
  LIBS PkgConfig::LR_POPART_FT
  OUTPUTS
    interface/popwin.idx1 interface/popwin.pic1
    interface/hintbuilding.idx1 interface/hintbuilding.pic1
    interface/hinttrap.idx1 interface/hinttrap.pic1
    interface/gendead.idx1 interface/gendead.pic1
    interface/methodgen.idx1 interface/methodgen.pic1
    interface/digital.idx1 interface/digital.pic1
    interface/general.idx1 interface/general.pic1
    interface/generaldead.idx1 interface/generaldead.pic1
    man/general.idx1 man/general.pic1
    csnet/CFellow.idx1 csnet/CFellow.pic1
    fight/face.idx1 fight/face.pic1 fight/face2.idx1 fight/face2.pic1
    interface/general7.idx1 interface/general7.pic1
    interface/infobuilding.idx1 interface/infobuilding.pic1
    interface/query.idx1 interface/query.pic1)
