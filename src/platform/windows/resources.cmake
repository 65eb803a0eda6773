# The program file's resources (icon group 32512, version record, manifest), compiled by
# windres. Targets that make the program file link the object library orvane_resources.
enable_language(RC)
set(ORVANE_ICON_FILE "${CMAKE_SOURCE_DIR}/icons/icon.ico")
set(ORVANE_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
set(ORVANE_VERSION_MINOR ${PROJECT_VERSION_MINOR})
set(ORVANE_VERSION_PATCH ${PROJECT_VERSION_PATCH})
set(ORVANE_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
set(ORVANE_MANIFEST_FILE "${CMAKE_CURRENT_BINARY_DIR}/orvane.manifest")
configure_file(${CMAKE_CURRENT_LIST_DIR}/resources/orvane.manifest.in ${ORVANE_MANIFEST_FILE} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/resources/orvane.rc.in ${CMAKE_CURRENT_BINARY_DIR}/orvane.rc @ONLY)
add_library(orvane_resources OBJECT ${CMAKE_CURRENT_BINARY_DIR}/orvane.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/orvane.rc PROPERTIES
  OBJECT_DEPENDS "${ORVANE_ICON_FILE};${ORVANE_MANIFEST_FILE}")
