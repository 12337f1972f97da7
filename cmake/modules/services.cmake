# Outside services: OpenSSL checks the stores' receipt signatures.
find_package(OpenSSL REQUIRED)
target_link_libraries(dh_engine PRIVATE OpenSSL::Crypto nlohmann_json::nlohmann_json)
