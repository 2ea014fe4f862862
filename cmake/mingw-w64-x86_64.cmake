# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, which std::thread and std::mutex need). The libraries built for it by
# scripts/setup-windows sit in build/windows-deps; the programs are linked
# static, so that they need no DLL beside the system's, and run under wine64
# here (CMAKE_CROSSCOMPILING_EMULATOR, used by ctest and test discovery).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KAVRI_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KAVRI_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KAVRI_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KAVRI_MINGW}-windres)

get_filename_component(KAVRI_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${KAVRI_MINGW} ${KAVRI_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(KAVRI_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_CMAKE_FIND_ROOT_PATH)
if(KAVRI_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KAVRI_WINE64})
endif()
