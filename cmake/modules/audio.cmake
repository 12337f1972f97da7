# Audio facility: OpenAL Soft, plus the sound bank generated at build time from the
# recipes in assets/sound/*.json by tools/soundgen (one WAV per recipe), run on the
# machine that builds (cmake/HostTools.cmake).

pkg_check_modules(DH_OPENAL REQUIRED IMPORTED_TARGET openal)
target_link_libraries(dh_engine PRIVATE PkgConfig::DH_OPENAL)
# The browser build preloads the generated assets of a native build.
if(DH_WEB)
  return()
endif()

set(DH_SOUND_SRC ${CMAKE_SOURCE_DIR}/assets/sound)
set(DH_SOUND_OUT ${CMAKE_BINARY_DIR}/assets/sound)

file(GLOB DH_SOUND_RECIPES CONFIGURE_DEPENDS ${DH_SOUND_SRC}/*.json)
list(SORT DH_SOUND_RECIPES)
set(DH_SOUND_WAVS)
foreach(recipe ${DH_SOUND_RECIPES})
  get_filename_component(stem ${recipe} NAME_WE)
  set(wav ${DH_SOUND_OUT}/${stem}.wav)
  add_custom_command(OUTPUT ${wav}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DH_SOUND_OUT}
    COMMAND ${DH_TOOL_ENV} ${DH_SOUNDGEN_EXE} ${recipe} ${wav}
    DEPENDS ${DH_SOUNDGEN_DEP} ${recipe}
    COMMENT "Generating sound ${stem}.wav"
    VERBATIM)
  list(APPEND DH_SOUND_WAVS ${wav})
endforeach()

add_custom_target(dh_sound_bank DEPENDS ${DH_SOUND_WAVS})
add_dependencies(duskhouse_assets dh_sound_bank)

# The tests check that the tool is deterministic; they need to know where it is.
function(dh_audio_wire_tests)
  # A cross build's tool runs on the building machine, not where its tests run.
  if(TARGET duskhouse_tests AND NOT CMAKE_CROSSCOMPILING)
    target_compile_definitions(duskhouse_tests PRIVATE DH_SOUNDGEN="${DH_SOUNDGEN_EXE}")
  endif()
endfunction()
cmake_language(DEFER CALL dh_audio_wire_tests)
