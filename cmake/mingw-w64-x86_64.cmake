# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64), its tests run
# under Wine: cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RADOZ_MINGW_PREFIX x86_64-w64-mingw32)
# The POSIX thread model, so that the whole C++ standard library (std::thread, std::mutex)
# is there; winpthread is linked statically below like the rest.
set(CMAKE_C_COMPILER ${RADOZ_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RADOZ_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${RADOZ_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RADOZ_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libstdc++, libgcc and winpthread inside each executable: Wine (or a Windows machine)
# then needs no DLL beside it and no DLL path.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest and the test discovery run the executables under Wine, in a Wine prefix of the
# build tree's own (scripts/test-windows sets it up), without a display and without Wine's
# debug chatter. Building needs no Wine: the tests' own CMakeLists ask for it.
find_program(RADOZ_WINE NAMES wine64 wine)
if(RADOZ_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${RADOZ_WINE} ${CMAKE_BINARY_DIR}/wine)
endif()
