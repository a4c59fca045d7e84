# The layers of src/, checked at every build: each folder may include the
# headers of the folders listed for it and no others, so that nothing points
# back up; the project's headers are included with quotes and by their
# folder's name; no includes go round in a circle (cmake/check_layers.cmake
# does the reading). A wrong include fails the build of the program.
add_custom_target(vortanex_layers ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src
          -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
  COMMENT "Checking the includes of each layer"
  VERBATIM)
add_dependencies(vortanex vortanex_layers)
