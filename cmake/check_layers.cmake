# Reads every #include of the files in SOURCE_DIR, "..." and <...> alike, and
# fails when
# - a layer includes a header of a layer it may not use (an arrow back up or
#   across),
# - a header of the project is included with <...> (the project's headers
#   are included with quotes, as the layers' folders name them), or by a
#   name without its folder that is not beside the file,
# - the includes go round in a circle: a file (a header and its source are
#   one) that reaches itself again through the files it includes, inside one
#   folder or across folders.
#   cmake -DSOURCE_DIR=src -P cmake/check_layers.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=src -P check_layers.cmake")
endif()

# What each layer may include, its own headers always among them: the
# emulated PC and text reading (CP437, UTF-8) at the bottom; the file layer
# over the PC; the console and the terminal over the PC; the platform over
# those; the formats (src/formats: display files, colour-code text, pictures,
# the art scene's and the packs art comes in, which may include one another)
# over the PC and text reading; the run modes over the formats and the
# platform; the program's entry over the run modes.
set(allowed_pc pc)
set(allowed_text text)
set(allowed_files files pc)
set(allowed_console console pc)
set(allowed_terminal terminal text pc)
set(allowed_platform platform console terminal files text pc)
set(allowed_formats formats text pc)
set(allowed_driver driver formats platform console files text pc)
set(allowed_main driver platform files pc)

# The layer of a file or of an included header, from its path below
# SOURCE_DIR: its first folder; main for the files at the top.
function(find_layer path result)
  string(FIND "${path}" "/" slash)
  if(slash LESS 0)
    set(${result} main PARENT_SCOPE)
  else()
    string(SUBSTRING "${path}" 0 ${slash} layer)
    set(${result} ${layer} PARENT_SCOPE)
  endif()
endfunction()

# The unit of a file for the circles: its path without the extension, so that
# a header and its source are one.
function(find_unit path result)
  string(REGEX REPLACE "\\.(h|cpp)$" "" unit "${path}")
  set(${result} ${unit} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
# Every header by its name alone, for a name that comes without its folder.
foreach(file ${files})
  get_filename_component(name ${file} NAME)
  string(MAKE_C_IDENTIFIER "${name}" name_id)
  set(named_${name_id} ${file})
endforeach()
set(faults "")
set(units "")
foreach(file ${files})
  get_filename_component(folder ${file} DIRECTORY)
  find_layer(${file} layer)
  find_unit(${file} unit)
  string(MAKE_C_IDENTIFIER "${unit}" unit_id)
  list(APPEND units ${unit})
  if(NOT DEFINED allowed_${layer})
    list(APPEND faults "${file}: the folder ${layer} has no place among the layers")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]*)[\">].*" "\\1;\\2" parts
                         "${line}")
    list(GET parts 0 quote)
    list(GET parts 1 header)
    # Where the header is in SOURCE_DIR, if it is the project's.
    set(found "")
    if(folder AND EXISTS ${SOURCE_DIR}/${folder}/${header} AND NOT header MATCHES "/")
      set(found ${folder}/${header})
    elseif(NOT folder AND EXISTS ${SOURCE_DIR}/${header} AND NOT header MATCHES "/")
      set(found ${header})
    elseif(header MATCHES "/" AND EXISTS ${SOURCE_DIR}/${header})
      set(found ${header})
    elseif(NOT header MATCHES "/")
      string(MAKE_C_IDENTIFIER "${header}" name_id)
      if(DEFINED named_${name_id})
        list(APPEND faults "${file} includes ${header}: ${named_${name_id}} is included by its folder's name")
        continue()
      endif()
    endif()
    if(NOT found)
      continue() # a header of the system or of a library
    endif()
    if(quote STREQUAL "<")
      list(APPEND faults "${file} includes <${header}>: the project's headers are included with quotes")
    endif()
    find_layer(${found} included)
    list(FIND allowed_${layer} ${included} allowed)
    if(allowed LESS 0 AND NOT included STREQUAL layer)
      list(APPEND faults "${file} includes ${header}: ${layer} may not use ${included}")
    endif()
    find_unit(${found} target)
    if(NOT target STREQUAL unit)
      list(APPEND reaches_${unit_id} ${target})
    endif()
  endforeach()
endforeach()

# The circles: units are taken away while everything they include is taken
# away already, then while nothing left includes them; what is left of the
# includes goes round in circles.
list(REMOVE_DUPLICATES units)
set(left ${units})
foreach(direction "includes" "included by")
  set(changed TRUE)
  while(changed)
    set(changed FALSE)
    set(kept "")
    foreach(unit ${left})
      set(bound FALSE)
      if(direction STREQUAL "includes")
        string(MAKE_C_IDENTIFIER "${unit}" unit_id)
        foreach(target ${reaches_${unit_id}})
          list(FIND left ${target} at)
          if(at GREATER_EQUAL 0)
            set(bound TRUE)
            break()
          endif()
        endforeach()
      else()
        foreach(other ${left})
          string(MAKE_C_IDENTIFIER "${other}" other_id)
          list(FIND reaches_${other_id} ${unit} at)
          if(at GREATER_EQUAL 0)
            set(bound TRUE)
            break()
          endif()
        endforeach()
      endif()
      if(bound)
        list(APPEND kept ${unit})
      else()
        set(changed TRUE)
      endif()
    endforeach()
    set(left ${kept})
  endwhile()
endforeach()
if(left)
  string(REPLACE ";" ", " circle "${left}")
  list(APPEND faults "a circle of includes among ${circle}")
endif()

if(faults)
  string(REPLACE ";" "\n  " listed "${faults}")
  message(FATAL_ERROR "Includes across the layers:\n  ${listed}")
endif()
