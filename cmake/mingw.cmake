# Cross compiling for Windows with the mingw-w64 compilers of the distribution.
# ROOMWEB_MINGW_ARCH picks the target: i686 (the shipped 32-bit binaries) or x86_64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ROOMWEB_MINGW_ARCH)
if(NOT ROOMWEB_MINGW_ARCH)
    set(ROOMWEB_MINGW_ARCH i686)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${ROOMWEB_MINGW_ARCH})

set(_triplet ${ROOMWEB_MINGW_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${_triplet}-g++)
set(CMAKE_RC_COMPILER ${_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
