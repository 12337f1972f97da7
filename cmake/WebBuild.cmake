# The browser build (scripts/web): read at the end of project() through
# CMAKE_PROJECT_INCLUDE, with Emscripten's toolchain and the libraries' prefix on
# CMAKE_PREFIX_PATH. The generated assets come from a native build (DH_WEB_ASSETS, with
# the cut fonts in its fonts/) and go into the preloaded data with the source assets.

if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "cmake/WebBuild.cmake is for Emscripten builds (scripts/web)")
endif()
set(DH_WEB ON)
set(DH_WEB_ASSETS "" CACHE PATH "generated assets of a native build (art atlases, sounds)")

# SDL_image reads PNG with its own stb_image, yet its config asks for libpng: an empty
# stand-in answers. Static SDL_image and SDL_ttf name their targets -static only.
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
foreach(lib SDL2_image SDL2_ttf)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()

# Emscripten's OpenAL is a JavaScript library with no pkg-config file.
file(WRITE ${CMAKE_BINARY_DIR}/pkgconfig/openal.pc
  "Name: openal\nDescription: Emscripten's OpenAL\nVersion: 1.1\nLibs: -lopenal\nCflags:\n")
set(ENV{PKG_CONFIG_PATH} "${CMAKE_BINARY_DIR}/pkgconfig")

# The C++ exceptions the game throws and catches (bad scene data, a bad setting).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

function(dh_web_link)
  set(opts
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=192MB -sSTACK_SIZE=2MB
    -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -lidbfs.js -lopenal
    -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString
    # Stored settings: the save folder is mounted before main.
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
    # Link options are deduplicated: each flag goes with its value.
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/art"
    "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/sound")
  if(DH_WEB_ASSETS)
    list(APPEND opts "SHELL:--preload-file ${DH_WEB_ASSETS}@/generated")
  endif()
  target_link_options(duskhouse PRIVATE ${opts})
  set_target_properties(duskhouse PROPERTIES SUFFIX ".js")
  target_sources(duskhouse PRIVATE ${CMAKE_SOURCE_DIR}/src/app/WebMain.cpp)
  set_property(TARGET duskhouse APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js
    ${CMAKE_SOURCE_DIR}/web/library.js)
endfunction()
cmake_language(DEFER CALL dh_web_link)
