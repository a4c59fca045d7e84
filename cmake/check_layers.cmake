# Reads every #include "FOLDER/..." of the files in SOURCE_DIR and fails when
# a folder includes a header of a folder it may not use.
#   cmake -DSOURCE_DIR=src -P cmake/check_layers.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=src -P check_layers.cmake")
endif()

# What each folder may include, its own headers always among them: the
# emulated PC; the console and the terminal over it; the platform over
# those; the formats (display files, colour-code text, pictures) over the
# platform (packs among them: the archives art comes in); the run modes
# over the formats; the program's entry over the
# run modes.
set(formats display colortext picture art pack)
set(allowed_pc pc)
set(allowed_console console pc)
set(allowed_terminal terminal pc)
set(allowed_platform platform console terminal pc)
set(allowed_display ${formats} platform pc)
set(allowed_colortext ${formats} platform pc)
set(allowed_picture ${formats} pc)
set(allowed_art ${formats} pc)
set(allowed_pack ${formats} pc)
set(allowed_driver driver ${formats} platform console pc)
set(allowed_main driver platform pc)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(faults "")
foreach(file ${files})
  get_filename_component(folder ${file} DIRECTORY)
  if(folder STREQUAL "")
    set(folder main)
  endif()
  if(NOT DEFINED allowed_${folder})
    list(APPEND faults "${file}: the folder ${folder} has no place among the layers")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    string(FIND "${header}" "/" slash)
    if(slash LESS 0)
      continue() # a header beside the file
    endif()
    string(SUBSTRING "${header}" 0 ${slash} included)
    list(FIND allowed_${folder} ${included} found)
    if(found LESS 0)
      list(APPEND faults "${file} includes ${header}: ${folder} may not use ${included}")
    endif()
  endforeach()
endforeach()
if(faults)
  string(REPLACE ";" "\n  " listed "${faults}")
  message(FATAL_ERROR "Includes across the layers:\n  ${listed}")
endif()
