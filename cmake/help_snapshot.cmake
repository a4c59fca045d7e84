# vortanex_help_snapshot FOLDER: writes both help screens, as help mode draws
# them, as the display files HELPCOL.PVX and HELPMONO.PVX in FOLDER.
add_executable(vortanex_help_snapshot ${PROJECT_SOURCE_DIR}/tools/help/snap_help_screens.cpp)
target_link_libraries(vortanex_help_snapshot PRIVATE vortanex_test_support)
