# Writes a C++ source holding square icons as 32-bit ARGB pixels (0xAARRGGBB,
# alpha not premultiplied, rows top to bottom), the form X11's _NET_WM_ICON
# takes, so the programs carry every size and read no file at run time.
#   cmake -DINPUTS="a.xpm;b.pam;..." -DOUTPUT=file.cpp -P embed_icons.cmake
# Each input is an XPM with "#rrggbb" and "None" colours (ppmtoxpm -hexonly)
# or an 8-bit RGB_ALPHA PAM (pngtopam -alphapam); the list keeps their order.
cmake_minimum_required(VERSION 3.25)

# Sets ${out_size} and ${out_pixels} (a list of 0xAARRGGBB words) from an XPM.
function(read_xpm path out_size out_pixels)
  file(READ "${path}" text)
  # Pixel keys may be any printable character, ';' and brackets too, which
  # would split or join CMake list items: each gets a control character of
  # its own, and keys are only ever compared.
  string(ASCII 1 semicolon)
  string(ASCII 2 open)
  string(ASCII 3 close)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "[" "${open}" text "${text}")
  string(REPLACE "]" "${close}" text "${text}")
  # Comments hold no quotes in ppmtoxpm's output, so the strings are all
  # there is between quotes.
  string(REGEX MATCHALL "\"[^\"]*\"" strings "${text}")
  list(TRANSFORM strings REPLACE "^\"(.*)\"$" "\\1")
  list(POP_FRONT strings values)
  string(REGEX MATCH "^([0-9]+) +([0-9]+) +([0-9]+) +([0-9]+)$" _ "${values}")
  set(width ${CMAKE_MATCH_1})
  set(height ${CMAKE_MATCH_2})
  set(colours ${CMAKE_MATCH_3})
  set(cpp ${CMAKE_MATCH_4})
  if(NOT width OR NOT width EQUAL height)
    message(FATAL_ERROR "${path}: not a square XPM (values \"${values}\")")
  endif()
  foreach(i RANGE 1 ${colours})
    list(POP_FRONT strings entry)
    string(SUBSTRING "${entry}" 0 ${cpp} key)
    string(SUBSTRING "${entry}" ${cpp} -1 rest)
    string(HEX "${key}" key)
    if(rest MATCHES "^[ \t]+c[ \t]+#([0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F])[ \t]*$")
      string(TOLOWER "0xff${CMAKE_MATCH_1}" colour_${key})
    elseif(rest MATCHES "^[ \t]+c[ \t]+None[ \t]*$")
      set(colour_${key} 0x00000000)
    else()
      message(FATAL_ERROR "${path}: colour entry \"${entry}\" is neither #rrggbb nor None")
    endif()
  endforeach()
  list(LENGTH strings rows)
  if(NOT rows EQUAL height)
    message(FATAL_ERROR "${path}: ${rows} pixel rows, not ${height}")
  endif()
  math(EXPR last "${width} - 1")
  set(pixels)
  foreach(row IN LISTS strings)
    foreach(x RANGE ${last})
      math(EXPR at "${x} * ${cpp}")
      string(SUBSTRING "${row}" ${at} ${cpp} key)
      string(HEX "${key}" key)
      if(NOT DEFINED colour_${key})
        message(FATAL_ERROR "${path}: row \"${row}\" uses an undefined colour")
      endif()
      list(APPEND pixels ${colour_${key}})
    endforeach()
  endforeach()
  set(${out_size} ${width} PARENT_SCOPE)
  set(${out_pixels} ${pixels} PARENT_SCOPE)
endfunction()

# The same from a PAM.
function(read_pam path out_size out_pixels)
  file(READ "${path}" hex HEX)
  string(FIND "${hex}" "454e444844520a" end)  # "ENDHDR\n"
  if(end LESS 0)
    message(FATAL_ERROR "${path}: no PAM header")
  endif()
  math(EXPR header_bytes "${end} / 2 + 7")
  file(READ "${path}" header LIMIT ${header_bytes})
  foreach(field WIDTH HEIGHT DEPTH MAXVAL TUPLTYPE)
    if(NOT header MATCHES "\n${field} ([^\n]+)\n")
      message(FATAL_ERROR "${path}: PAM header without ${field}")
    endif()
    set(${field} ${CMAKE_MATCH_1})
  endforeach()
  if(NOT header MATCHES "^P7\n" OR NOT WIDTH EQUAL HEIGHT OR NOT DEPTH EQUAL 4
     OR NOT MAXVAL EQUAL 255 OR NOT TUPLTYPE STREQUAL "RGB_ALPHA")
    message(FATAL_ERROR "${path}: not a square 8-bit RGB_ALPHA PAM")
  endif()
  math(EXPR start "${end} + 14")
  math(EXPR length "${WIDTH} * ${HEIGHT} * 8")
  string(SUBSTRING "${hex}" ${start} -1 raster)
  string(LENGTH "${raster}" raster_length)
  if(NOT raster_length EQUAL length)
    message(FATAL_ERROR "${path}: ${raster_length} hex digits of pixels, not ${length}")
  endif()
  # RR GG BB AA in the file, 0xAARRGGBB in the word.
  string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\1\\2\\3;" pixels "${raster}")
  set(${out_size} ${WIDTH} PARENT_SCOPE)
  set(${out_pixels} ${pixels} PARENT_SCOPE)
endfunction()

set(arrays "")
set(entries "")
foreach(input IN LISTS INPUTS)
  if(input MATCHES "\\.xpm$")
    read_xpm("${input}" size pixels)
  else()
    read_pam("${input}" size pixels)
  endif()
  list(JOIN pixels "," words)
  # Eight words to a line (CMake's regular expressions have no {8}).
  string(REPEAT "0x[0-9a-f]+," 8 eight)
  string(REGEX REPLACE "(${eight})" "\\1\n  " words "${words}")
  string(APPEND arrays "const std::uint32_t kIcon${size}[] = {\n  ${words}};\n\n")
  string(APPEND entries "    {${size}, kIcon${size}},\n")
endforeach()

file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUTS}; do not edit.\n"
  "#include \"resources.h\"\n\n#include <cstdint>\n\nnamespace {\n\n${arrays}"
  "const IconPicture kIcons[] = {\n${entries}};\n\n}  // namespace\n\n"
  "IconList WindowIcons() {\n  return {kIcons, sizeof kIcons / sizeof kIcons[0]};\n}\n")
# Only a changed icon makes the library build again.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
