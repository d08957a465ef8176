# The Windows programs: GUI subsystem, with the icon, the visual-styles
# manifest and the version information as resources (app/fractions.rc).
configure_file(${PROJECT_SOURCE_DIR}/app/fractions_version.h.in
               ${PROJECT_BINARY_DIR}/app/fractions_version.h @ONLY)
set_source_files_properties(${PROJECT_SOURCE_DIR}/app/fractions.rc PROPERTIES OBJECT_DEPENDS
  "${PROJECT_BINARY_DIR}/art/mainicon.ico;${PROJECT_SOURCE_DIR}/app/fractions.manifest")

function(fractions_program_resources program)
  target_sources(${program} PRIVATE ${PROJECT_SOURCE_DIR}/app/fractions.rc)
  set_target_properties(${program} PROPERTIES WIN32_EXECUTABLE ON)
  # Remote Desktop hosts apply no compatibility shims to a terminal-server
  # aware program; and with no frame-based exception handler anywhere in it
  # (C++ unwinds by DWARF tables), the image says so, as the Windows App
  # Certification Kit and BinSkim ask of an image without a SafeSEH table.
  target_link_options(${program} PRIVATE -Wl,--tsaware -Wl,--no-seh)
  target_include_directories(${program} PRIVATE ${PROJECT_BINARY_DIR}/app
    ${PROJECT_SOURCE_DIR}/app ${PROJECT_BINARY_DIR}/art)
  add_dependencies(${program} mainicon)
endfunction()
