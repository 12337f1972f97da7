# Physics facility: Box2D 2.4 (Debian's libbox2d-dev), hidden behind src/platform/physics.
find_package(box2d REQUIRED)
target_link_libraries(dh_engine PRIVATE box2d::box2d)
