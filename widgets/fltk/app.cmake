# The X11 programs: ordinary commands in bin/; packaging/ adds what a desktop
# needs. Their icon is linked in with the pictures (art/).
include(GNUInstallDirs)

function(fractions_program_resources program)
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The accessibility modules it loads after its first frame.
  add_dependencies(${program} fractions-atk fractions-a11y-status)
endfunction()
