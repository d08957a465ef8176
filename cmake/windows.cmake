# Cross-building for Windows: included from the root CMakeLists.txt.

# The programs carry an icon, a manifest and version information.
enable_language(RC)

# The tests run under Wine, in a 32-bit prefix of this build folder whose font
# replacements give the design's faces their metric twins.
find_program(FRACTIONS_WINE wine)
if(NOT FRACTIONS_WINE)
  message(WARNING "Wine not found: the Windows tests are built but cannot run here")
  return()
endif()

set(FRACTIONS_WINEPREFIX ${CMAKE_BINARY_DIR}/wine)
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${FRACTIONS_WINEPREFIX} WINEARCH=win32 WINEDEBUG=-all ${FRACTIONS_WINE})

add_custom_command(
  OUTPUT ${FRACTIONS_WINEPREFIX}/fractions.stamp
  COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-prefix.sh ${FRACTIONS_WINEPREFIX}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/wine-prefix.sh
  COMMENT "Creating the Wine prefix for the tests")
add_custom_target(wine_prefix DEPENDS ${FRACTIONS_WINEPREFIX}/fractions.stamp)
