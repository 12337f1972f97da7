# Outside services: OpenSSL checks the stores' receipt signatures.
find_package(OpenSSL REQUIRED)
target_link_libraries(dh_engine PRIVATE OpenSSL::Crypto nlohmann_json::nlohmann_json)

# The permission-notice description is built into the program.
set(DH_PERMISSION_JSON ${CMAKE_SOURCE_DIR}/assets/data/permission.json)
set(DH_PERMISSION_CPP ${CMAKE_BINARY_DIR}/generated/PermissionJsonData.cpp)
file(READ ${DH_PERMISSION_JSON} DH_PERMISSION_TEXT)
configure_file(${CMAKE_SOURCE_DIR}/cmake/PermissionJsonData.cpp.in ${DH_PERMISSION_CPP} @ONLY)
target_sources(dh_game PRIVATE ${DH_PERMISSION_CPP})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DH_PERMISSION_JSON})
