# The main icon: its picture (radoz_icon), the tool that draws it (radoz-icon, from tools/)
# and the build step that draws every size into ${RADOZ_ICON_DIR}: PNG files for the desktop
# and an .ico for the Windows resources. Included by app/ and, for a cross build that cannot
# run Qt, by the build machine's own small tree (RADOZ_HOST_ICON).
add_library(radoz_icon ${CMAKE_CURRENT_LIST_DIR}/icon.h ${CMAKE_CURRENT_LIST_DIR}/icon.cpp)
target_include_directories(radoz_icon PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
target_link_libraries(radoz_icon PUBLIC Qt6::Gui)
radoz_target(radoz_icon)

# radoz-icon OUTDIR: draws the main icon's PNG files and .ico.
add_executable(radoz-icon ${PROJECT_SOURCE_DIR}/tools/radoz_icon.cpp)
target_link_libraries(radoz-icon PRIVATE radoz_icon)
radoz_target(radoz-icon)

set(RADOZ_ICON_DIR ${PROJECT_BINARY_DIR}/app/icons)
set(RADOZ_ICON_SIZES 256 48 32 24 16)
set(icon_files ${RADOZ_ICON_DIR}/radoz.ico)
foreach(size IN LISTS RADOZ_ICON_SIZES)
  list(APPEND icon_files ${RADOZ_ICON_DIR}/radoz-${size}.png)
endforeach()
# The tool runs at build time, so leak reports stay off there.
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:radoz-icon> ${RADOZ_ICON_DIR}
  DEPENDS radoz-icon
  COMMENT "Drawing the main icon"
  VERBATIM)
add_custom_target(radoz_icons ALL DEPENDS ${icon_files})
