# The dice gamble's pictures ("dicegame\..."), drawn by content/art/dice_art.cpp.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
set(_lr_dice_outputs "")
foreach(s background moneyPile dicelight talkframe peoplenormal peoplehappy peopleanger peoplesad people bosses
          names others numbers imagelight interface resulttext diceresult diceani
          moneyGiveFromTopL moneyGiveFromTopR moneyGiveFromButtomR moneyGiveFromButtomL
          moneygettopleft moneygettopright moneygetbuttomright moneygetbuttomleft
          grabMoneyTopL grabMoneyTopR grabMoneyButtomR grabMoneyButtomL)
  list(APPEND _lr_dice_outputs dicegame/${s}.idx1 dicegame/${s}.pic1)
endforeach()
lr_content_generator(lr_content_dice_art
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/art/dice_art.cpp ${CMAKE_CURRENT_LIST_DIR}/art/canvas.cpp
  LIBS PkgConfig::FREETYPE
  OUTPUTS ${_lr_dice_outputs})
