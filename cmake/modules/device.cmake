# Device facility: SDL2 for system memory, preferred locales, opening addresses and
# the screen saver.
find_package(SDL2 REQUIRED)
target_link_libraries(dh_engine PRIVATE SDL2::SDL2)
# SDL's main macro is for the program's entry alone (main.cpp, through
# platform/device/Entry.h): anywhere else that includes SDL it would rename members
# called main.
if(WIN32)
  add_compile_definitions(SDL_MAIN_HANDLED)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/app/main.cpp PROPERTIES COMPILE_OPTIONS -USDL_MAIN_HANDLED)
endif()
