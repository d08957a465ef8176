# Reproducible artefacts: the same commit gives the same bytes in any folder
# and at any time (see https://reproducible-builds.org/). Included from the
# root CMakeLists.txt.

# The release's time: SOURCE_DATE_EPOCH when the caller sets it, else the
# commit's time, else (a tree from `git archive`, whose files carry the
# commit's time) the time of this tree's top CMakeLists.txt.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(FRACTIONS_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE FRACTIONS_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET RESULT_VARIABLE git_status)
    if(NOT git_status EQUAL 0)
      set(FRACTIONS_SOURCE_DATE_EPOCH "")
    else()
      # A new commit or another branch configures the build again, so that
      # the time follows the commit.
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse
                              --git-path HEAD --git-path logs/HEAD --symbolic-full-name HEAD
                      OUTPUT_VARIABLE git_paths OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      string(REPLACE "\n" ";" git_paths "${git_paths}")
      list(GET git_paths -1 git_ref)
      if(git_ref MATCHES "^refs/")
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse
                                --git-path ${git_ref}
                        OUTPUT_VARIABLE ref_path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        list(APPEND git_paths ${ref_path})
      endif()
      foreach(path IN LISTS git_paths)
        get_filename_component(path ${path} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
        if(EXISTS ${path})
          set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                       ${path})
        endif()
      endforeach()
    endif()
  endif()
  if(NOT FRACTIONS_SOURCE_DATE_EPOCH)
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt FRACTIONS_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
endif()
if(NOT FRACTIONS_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${FRACTIONS_SOURCE_DATE_EPOCH}', not a number of seconds")
endif()

# No build folder or source folder in any output (debug information, file
# names in messages): both are written as if they were ".".
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
                    "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")

# A Windows program carries its link time in its header unless told not to.
if(WIN32)
  add_link_options(LINKER:--no-insert-timestamp)
endif()

# CPack reads SOURCE_DATE_EPOCH when it runs: every file time in the .deb is
# then the release's, not the time the file was built.
set(FRACTIONS_CPACK_CONFIG ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
file(WRITE ${FRACTIONS_CPACK_CONFIG}
     "set(ENV{SOURCE_DATE_EPOCH} ${FRACTIONS_SOURCE_DATE_EPOCH})\n")
set(CPACK_PROJECT_CONFIG_FILE ${FRACTIONS_CPACK_CONFIG})
