# Generated content: tools/regen runs every generator; the check runs them in a
# temporary copy and fails, naming the file, when what is checked in is not what they write.
if(DH_BUILD_TESTS)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME Content.GeneratedFilesAreCurrent
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/regen --check)
endif()
