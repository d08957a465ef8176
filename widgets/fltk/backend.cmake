# What the FLTK back end needs before anything is built: FLTK itself (CMake's
# FLTK package loads only with Debian's fluid installed). Without it the
# exercise core is still built and tested. Its programs ship in a Debian
# package.
if(FRACTIONS_GUI)
  find_package(FLTK CONFIG QUIET)
  if(NOT FLTK_FOUND)
    message(WARNING "FLTK not found: building and testing the exercise core only")
    set(FRACTIONS_GUI OFF)
  endif()
endif()
set(FRACTIONS_PACKAGING deb)
