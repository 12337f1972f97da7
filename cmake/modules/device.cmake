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
# Windows programs carry a manifest: UTF-8 as the process's code page.
if(WIN32)
  enable_language(RC)
  set(DH_MANIFEST ${CMAKE_SOURCE_DIR}/cmake/windows/duskhouse.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/windows/duskhouse.rc.in ${CMAKE_BINARY_DIR}/generated/duskhouse.rc @ONLY)
  set_property(SOURCE ${CMAKE_BINARY_DIR}/generated/duskhouse.rc APPEND PROPERTY OBJECT_DEPENDS ${DH_MANIFEST})
  function(dh_windows_manifest)
    foreach(t duskhouse duskhouse_tests)
      if(TARGET ${t})
        target_sources(${t} PRIVATE ${CMAKE_BINARY_DIR}/generated/duskhouse.rc)
      endif()
    endforeach()
  endfunction()
  cmake_language(DEFER CALL dh_windows_manifest)
endif()
