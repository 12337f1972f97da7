# Render facility: SDL2 (window, GL context) and SDL2_image, GL 3.3 core through
# libepoxy (GL ES 3.0 / WebGL 2 from the system headers in the browser), plus the art pipeline:
# assets/art/<family>/*.svg -> rsvg-convert -> PNG -> dh_atlas_pack -> one atlas
# per family (<build>/assets/art/<family>.png + .json).

find_package(SDL2 REQUIRED)
# SDL2_image's version file is broken on Debian 12: no version here.
find_package(SDL2_image REQUIRED)
target_link_libraries(dh_engine PRIVATE SDL2::SDL2 SDL2_image::SDL2_image)
if(NOT EMSCRIPTEN)
  pkg_check_modules(DH_EPOXY REQUIRED IMPORTED_TARGET epoxy)
  target_link_libraries(dh_engine PRIVATE PkgConfig::DH_EPOXY)
endif()
# The browser build preloads the generated assets of a native build.
if(DH_WEB)
  return()
endif()

find_program(DH_RSVG_CONVERT rsvg-convert REQUIRED)

set(DH_ART_SRC ${CMAKE_SOURCE_DIR}/assets/art)
set(DH_ART_OUT ${CMAKE_BINARY_DIR}/assets/art)

file(GLOB DH_ART_FAMILIES LIST_DIRECTORIES true CONFIGURE_DEPENDS ${DH_ART_SRC}/*)
set(DH_ART_ATLASES)
foreach(family_dir ${DH_ART_FAMILIES})
  if(NOT IS_DIRECTORY ${family_dir})
    continue()
  endif()
  get_filename_component(family ${family_dir} NAME)
  file(GLOB svgs CONFIGURE_DEPENDS ${family_dir}/*.svg)
  if(NOT svgs)
    continue()
  endif()
  list(SORT svgs)
  set(pngs)
  foreach(svg ${svgs})
    get_filename_component(stem ${svg} NAME_WE)
    set(png ${DH_ART_OUT}/${family}/${stem}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${DH_ART_OUT}/${family}
      COMMAND ${DH_RSVG_CONVERT} --format=png --output=${png} ${svg}
      DEPENDS ${svg}
      COMMENT "Rasterising art ${family}/${stem}.svg"
      VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  set(meta ${family_dir}/family.json)
  set(meta_arg)
  set(meta_dep)
  if(EXISTS ${meta})
    set(meta_arg --meta ${meta})
    set(meta_dep ${meta})
  endif()
  set(atlas_png ${DH_ART_OUT}/${family}.png)
  set(atlas_json ${DH_ART_OUT}/${family}.json)
  add_custom_command(OUTPUT ${atlas_png} ${atlas_json}
    COMMAND ${DH_TOOL_ENV} ${DH_ATLAS_PACK_EXE} --family ${family} --out ${DH_ART_OUT} ${meta_arg} ${pngs}
    DEPENDS ${DH_ATLAS_PACK_DEP} ${pngs} ${meta_dep}
    COMMENT "Packing art atlas ${family}"
    VERBATIM)
  list(APPEND DH_ART_ATLASES ${atlas_png} ${atlas_json})
endforeach()

# The atlases by name, for a platform whose packaged assets cannot be listed.
set(DH_ART_LIST)
foreach(a ${DH_ART_ATLASES})
  if(a MATCHES "\\.json$")
    get_filename_component(n ${a} NAME)
    string(APPEND DH_ART_LIST "${n}\n")
  endif()
endforeach()
file(GENERATE OUTPUT ${DH_ART_OUT}/atlases.txt CONTENT "${DH_ART_LIST}")

add_custom_target(dh_render_art DEPENDS ${DH_ART_ATLASES})
add_dependencies(duskhouse_assets dh_render_art)

# Project data the renderer reads (sorting layers) is read from the source assets.
