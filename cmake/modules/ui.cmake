# Text and user-interface facility: SDL2_ttf for fonts (Noto CJK and DejaVu faces
# from Debian's font packages, named in assets/project/fonts.json).

find_package(SDL2 REQUIRED)
find_package(SDL2_ttf REQUIRED)
target_link_libraries(dh_engine PRIVATE SDL2::SDL2 SDL2_ttf::SDL2_ttf)
