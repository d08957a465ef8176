# What the Win32 back end needs: a Windows target (tools/build-win32.sh
# cross-builds with mingw-w64 and cmake/mingw-w64-i686.cmake), the resource
# compiler for the programs' icon, manifest and version information, and Wine
# to run the tests when cross-built.
if(NOT WIN32)
  message(FATAL_ERROR "The win32 back end builds for Windows only: use tools/build-win32.sh")
endif()
enable_language(RC)
# The programs ship in a Windows Installer package (packaging/msi).
set(FRACTIONS_PACKAGING msi)
# What no program calls is left out of it (see cmake/mingw-w64-i686.cmake).
add_link_options(-Wl,--gc-sections)
if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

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
# More whose desktops ask for 150 %, 200 %, 300 %, 500 % and the largest
# density the setting takes, for the window's scaling.
set(FRACTIONS_WINE_DPIS 144 192 288 480 65535)
set(stamps ${FRACTIONS_WINEPREFIX}/fractions.stamp)
foreach(dpi IN LISTS FRACTIONS_WINE_DPIS)
  add_custom_command(
    OUTPUT ${FRACTIONS_WINEPREFIX}-${dpi}/fractions.stamp
    COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-prefix.sh ${FRACTIONS_WINEPREFIX}-${dpi} --dpi ${dpi}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/wine-prefix.sh
    COMMENT "Creating the Wine prefix at ${dpi} dpi for the tests")
  list(APPEND stamps ${FRACTIONS_WINEPREFIX}-${dpi}/fractions.stamp)
endforeach()
# One with a dark colour scheme and no visual styles, for the window's colours.
add_custom_command(
  OUTPUT ${FRACTIONS_WINEPREFIX}-dark/fractions.stamp
  COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-prefix.sh ${FRACTIONS_WINEPREFIX}-dark --dark
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/wine-prefix.sh
  COMMENT "Creating the Wine prefix with a dark colour scheme for the tests")
list(APPEND stamps ${FRACTIONS_WINEPREFIX}-dark/fractions.stamp)
# One whose Wine server only the screen-reader cases use: the flag they set
# is the server's, seen by every program it runs.
add_custom_command(
  OUTPUT ${FRACTIONS_WINEPREFIX}-reader/fractions.stamp
  COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-prefix.sh ${FRACTIONS_WINEPREFIX}-reader
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/wine-prefix.sh
  COMMENT "Creating the Wine prefix for the screen-reader cases")
list(APPEND stamps ${FRACTIONS_WINEPREFIX}-reader/fractions.stamp)
add_custom_target(wine_prefix DEPENDS ${stamps})

# A second prefix for the cases under Wine's own desktop, whose desktops of
# these names show the taskbar (tests/e2e/shell.py names them after its cases).
set(FRACTIONS_SHELL_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-shell)
add_custom_command(
  OUTPUT ${FRACTIONS_SHELL_WINEPREFIX}/fractions.stamp
  COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-prefix.sh ${FRACTIONS_SHELL_WINEPREFIX}
          --shell taskbar errorbox
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/wine-prefix.sh
  COMMENT "Creating the Wine prefix for the cases under Wine's desktop")
add_custom_target(wine_shell_prefix DEPENDS ${FRACTIONS_SHELL_WINEPREFIX}/fractions.stamp)
