# Navigation facility: Recast builds the surface, Detour (and DetourCrowd's path
# corridor) answers queries. Debian ships no CMake config, so find them by name.
find_path(DH_RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
set(DH_RECAST_LIBS)
foreach(lib Recast Detour DetourCrowd DetourTileCache DebugUtils)
  find_library(DH_RECAST_${lib}_LIBRARY NAMES ${lib} REQUIRED)
  list(APPEND DH_RECAST_LIBS ${DH_RECAST_${lib}_LIBRARY})
endforeach()
target_include_directories(dh_engine SYSTEM PRIVATE ${DH_RECAST_INCLUDE_DIR})
target_link_libraries(dh_engine PRIVATE ${DH_RECAST_LIBS})
