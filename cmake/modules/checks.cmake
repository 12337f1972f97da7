# Checks that keep the architecture by the build (docs/architecture.md):
# - generated content: tools/regen runs every generator; the check runs them in a temporary
#   copy and fails, naming the file, when what is checked in is not what they write;
# - layering: tools/check_layers fails on an include that crosses a layer, and on game code
#   outside namespace duskhouse (or engine code inside it).
# Both read the source tree on the building machine: a cross build leaves them to the
# native suites.
if(DH_BUILD_TESTS AND NOT CMAKE_CROSSCOMPILING)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME Content.GeneratedFilesAreCurrent
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/regen --check)
  add_test(NAME Layers.EachLayerIncludesOnlyWhatItMay
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_layers ${CMAKE_SOURCE_DIR})
endif()
