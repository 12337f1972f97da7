# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix threads: the win32
# variant has no std::thread). DH_WIN_SYSROOT is the prefix the libraries were built
# into (scripts/windows); tests and tools of the target run through wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DH_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DH_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DH_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${DH_MINGW}-windres)

if(NOT DH_WIN_SYSROOT AND DEFINED ENV{DH_WIN_SYSROOT})
  set(DH_WIN_SYSROOT $ENV{DH_WIN_SYSROOT})
endif()
# try_compile projects see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DH_WIN_SYSROOT)

set(CMAKE_FIND_ROOT_PATH /usr/${DH_MINGW} ${DH_WIN_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(DH_WIN_SYSROOT)
  list(PREPEND CMAKE_PREFIX_PATH ${DH_WIN_SYSROOT})
  set(ENV{PKG_CONFIG_LIBDIR} ${DH_WIN_SYSROOT}/lib/pkgconfig:${DH_WIN_SYSROOT}/share/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# No libgcc or libstdc++ DLLs to ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

find_program(DH_WINE wine)
if(DH_WINE)
  # The sysroot's DLLs are found through WINEPATH.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env WINEDEBUG=-all WINEPATH=${DH_WIN_SYSROOT}/bin ${DH_WINE})
endif()

# OpenSSL is in the sysroot as static libraries only.
set(OPENSSL_USE_STATIC_LIBS ON)
