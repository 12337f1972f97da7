# Input facility: SDL2 events and game controllers (the window itself belongs to render).
find_package(SDL2 REQUIRED)
target_link_libraries(dh_engine PRIVATE SDL2::SDL2)
