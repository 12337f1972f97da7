# The build-time tools: dh_soundgen (sound recipes -> WAV) and dh_atlas_pack (PNGs -> one
# atlas per art family). Included by the game's build when it builds for this machine,
# and by tools/CMakeLists.txt, which builds them alone for a cross build to run.
set(DH_TOOLS_DIR ${CMAKE_CURRENT_LIST_DIR}/../tools)

file(GLOB DH_SOUNDGEN_SOURCES CONFIGURE_DEPENDS ${DH_TOOLS_DIR}/soundgen/*.cpp)
add_executable(dh_soundgen ${DH_SOUNDGEN_SOURCES})
target_compile_options(dh_soundgen PRIVATE ${DH_WARNINGS} -O2)
target_link_libraries(dh_soundgen PRIVATE nlohmann_json::nlohmann_json)

add_executable(dh_atlas_pack ${DH_TOOLS_DIR}/atlas_pack.cpp)
target_compile_options(dh_atlas_pack PRIVATE ${DH_WARNINGS})
target_link_libraries(dh_atlas_pack PRIVATE SDL2::SDL2 SDL2_image::SDL2_image nlohmann_json::nlohmann_json)

# Pictures compared pixel by pixel within a tolerance (renderer changes).
add_executable(dh_image_compare ${DH_TOOLS_DIR}/image_compare.cpp)
target_compile_options(dh_image_compare PRIVATE ${DH_WARNINGS})
target_link_libraries(dh_image_compare PRIVATE SDL2::SDL2 SDL2_image::SDL2_image)
