# Fuzz targets for every reader of outside data (fuzz/fuzz_*.cpp).
# With DH_FUZZ (clang): libFuzzer executables, run by scripts/fuzz.
# Otherwise, with the tests: a replay executable per target that runs the corpus, the
# shipped files it reads and every crash kept in fuzz/crashes/, as a CTest test.

file(GLOB DH_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/fuzz_*.cpp)

# Shipped files each reader is seeded with, besides fuzz/corpus/<name>/.
set(DH_FUZZ_SEEDS_scene ${CMAKE_SOURCE_DIR}/assets/scenes ${CMAKE_SOURCE_DIR}/assets/templates
    ${CMAKE_SOURCE_DIR}/tests/data)
set(DH_FUZZ_SEEDS_localization ${CMAKE_SOURCE_DIR}/assets/localization)
# The permission description is one file: its copy lives in fuzz/corpus/permission.
set(DH_FUZZ_SEEDS_input_script ${CMAKE_SOURCE_DIR}/tests/data/scripts)

foreach(src ${DH_FUZZ_SOURCES})
  get_filename_component(target ${src} NAME_WE)
  string(REGEX REPLACE "^fuzz_" "" name ${target})
  set(dirs ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name} ${CMAKE_SOURCE_DIR}/fuzz/crashes/${name})
  foreach(seed ${DH_FUZZ_SEEDS_${name}})
    if(EXISTS ${seed})
      list(APPEND dirs ${seed})
    endif()
  endforeach()
  if(DH_FUZZ)
    add_executable(${target} ${src} ${CMAKE_SOURCE_DIR}/fuzz/FuzzInit.cpp)
    target_link_libraries(${target} PRIVATE ${DH_ALL_LIBS})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
    target_compile_definitions(${target} PRIVATE DH_VERSION="${PROJECT_VERSION}")
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    # What scripts/fuzz passes as the starting corpus.
    string(REPLACE ";" " " dirs_line "${dirs}")
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz-seeds-${name}.txt "${dirs_line}\n")
  elseif(DH_BUILD_TESTS)
    add_executable(${target}_replay ${src} ${CMAKE_SOURCE_DIR}/fuzz/FuzzInit.cpp ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_compile_options(${target}_replay PRIVATE ${DH_WARNINGS})
    target_link_libraries(${target}_replay PRIVATE ${DH_ALL_LIBS} nlohmann_json::nlohmann_json)
    target_include_directories(${target}_replay PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
    target_compile_definitions(${target}_replay PRIVATE DH_VERSION="${PROJECT_VERSION}")
    add_test(NAME Fuzz.Replay.${name} COMMAND ${target}_replay ${dirs})
    set_tests_properties(Fuzz.Replay.${name} PROPERTIES
      ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;DH_TEST_ASSETS=${CMAKE_BINARY_DIR}/assets")
  endif()
endforeach()
