# Installing the program as a Linux desktop program: `cmake --install BUILD [--prefix P]`
# (`make install PREFIX=P`) puts the program, its desktop entry and its icons in the
# hicolor theme under the prefix; `make uninstall PREFIX=P` (the script made below)
# removes exactly those files. DESTDIR stages both, as packagers expect.
include(GNUInstallDirs)

set(ORVANE_DESKTOP_FILE "${ORVANE_APP_ID}.desktop")
# Every file the rules below install, relative to the prefix.
set(ORVANE_INSTALLED_FILES
  "${CMAKE_INSTALL_BINDIR}/orvane"
  "${CMAKE_INSTALL_DATADIR}/applications/${ORVANE_DESKTOP_FILE}"
  "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps/${ORVANE_APP_ID}.svg")

install(TARGETS orvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The icons: the logo at the hicolor theme's sizes, and as a drawing.
set(ORVANE_HICOLOR_ICONS
  "16:16x16.png" "24:24x24.png" "32:32x32.png" "48:48x48.png" "64:tray.png"
  "128:128x128.png" "256:128x128@2x.png" "512:icon.png")
foreach(entry IN LISTS ORVANE_HICOLOR_ICONS)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 size)
  list(GET parts 1 source)
  set(folder "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
  install(FILES "${CMAKE_SOURCE_DIR}/icons/${source}" DESTINATION "${folder}" RENAME "${ORVANE_APP_ID}.png")
  list(APPEND ORVANE_INSTALLED_FILES "${folder}/${ORVANE_APP_ID}.png")
endforeach()
install(FILES "${CMAKE_SOURCE_DIR}/icons/logo.svg"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" RENAME "${ORVANE_APP_ID}.svg")

# The desktop entry names the installed program by its full path, so it is written when
# the prefix is known: at install time, which may name another prefix than configuring did.
set(ORVANE_DESCRIPTION "${PROJECT_DESCRIPTION}")
set(ORVANE_ENTRY_STAGE "${CMAKE_CURRENT_BINARY_DIR}/install")
install(CODE "
  set(ORVANE_PRODUCT_NAME [[${ORVANE_PRODUCT_NAME}]])
  set(ORVANE_DESCRIPTION [[${ORVANE_DESCRIPTION}]])
  set(ORVANE_APP_ID [[${ORVANE_APP_ID}]])
  set(ORVANE_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/orvane\")
  configure_file([[${CMAKE_SOURCE_DIR}/packaging/linux/desktop-entry.in]]
    [[${ORVANE_ENTRY_STAGE}/${ORVANE_DESKTOP_FILE}]] @ONLY)
")
install(FILES "${ORVANE_ENTRY_STAGE}/${ORVANE_DESKTOP_FILE}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

configure_file("${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake.in" "${CMAKE_BINARY_DIR}/uninstall.cmake" @ONLY)
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DPREFIX=${CMAKE_INSTALL_PREFIX} -P "${CMAKE_BINARY_DIR}/uninstall.cmake"
  COMMENT "Removing the installed files"
  VERBATIM)
