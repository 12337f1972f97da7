# Which build-time tools make the generated assets. They run on the machine that builds,
# so a cross build (phone, browser, Windows) must not build them for its target:
#   -DDH_HOST_TOOLS=DIR  uses the tools in DIR (built with tools/CMakeLists.txt);
#   cross-compiling      builds tools/ for this machine first, as a step of the build;
#   otherwise            builds them as targets of this build.
# Sets DH_SOUNDGEN_EXE / DH_ATLAS_PACK_EXE (what to run) and DH_SOUNDGEN_DEP /
# DH_ATLAS_PACK_DEP (what a generating command depends on).
set(DH_HOST_TOOLS "" CACHE PATH "Folder with dh_soundgen and dh_atlas_pack built for this machine")

if(DH_HOST_TOOLS)
  foreach(tool dh_soundgen dh_atlas_pack)
    if(NOT EXISTS ${DH_HOST_TOOLS}/${tool})
      message(FATAL_ERROR "DH_HOST_TOOLS=${DH_HOST_TOOLS}: there is no ${tool} in that folder "
                          "(build them for this machine: cmake -S tools -B build/host-tools && "
                          "cmake --build build/host-tools)")
    endif()
  endforeach()
  set(DH_SOUNDGEN_EXE ${DH_HOST_TOOLS}/dh_soundgen)
  set(DH_ATLAS_PACK_EXE ${DH_HOST_TOOLS}/dh_atlas_pack)
  set(DH_SOUNDGEN_DEP ${DH_SOUNDGEN_EXE})
  set(DH_ATLAS_PACK_DEP ${DH_ATLAS_PACK_EXE})
elseif(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(dir ${CMAKE_BINARY_DIR}/host-tools)
  # No toolchain file passed on: the step builds with this machine's compiler.
  ExternalProject_Add(dh_host_tools
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/tools
    BINARY_DIR ${dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${dir}/dh_soundgen ${dir}/dh_atlas_pack)
  set(DH_SOUNDGEN_EXE ${dir}/dh_soundgen)
  set(DH_ATLAS_PACK_EXE ${dir}/dh_atlas_pack)
  set(DH_SOUNDGEN_DEP dh_host_tools ${DH_SOUNDGEN_EXE})
  set(DH_ATLAS_PACK_DEP dh_host_tools ${DH_ATLAS_PACK_EXE})
else()
  include(${CMAKE_CURRENT_LIST_DIR}/HostToolTargets.cmake)
  set(DH_SOUNDGEN_EXE $<TARGET_FILE:dh_soundgen>)
  set(DH_ATLAS_PACK_EXE $<TARGET_FILE:dh_atlas_pack>)
  set(DH_SOUNDGEN_DEP dh_soundgen)
  set(DH_ATLAS_PACK_DEP dh_atlas_pack)
endif()
