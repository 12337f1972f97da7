# Device facility: SDL2 for system memory, preferred locales, opening addresses and
# the screen saver.
find_package(SDL2 REQUIRED)
target_link_libraries(dh_engine PRIVATE SDL2::SDL2)
