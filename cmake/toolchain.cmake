# Compiler settings shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    # Precompiled headers and ccache only mix with these sloppiness settings. Paths under
    # the project are hashed relative to the build folder and the build folder itself is
    # left out of the hash, so that a clone of the project in another folder (CI's) reuses
    # what a build here put in the cache (the default ~/.cache/ccache unless CCACHE_DIR
    # says otherwise).
    set(ROOMWEB_LAUNCHER ${CMAKE_COMMAND} -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1
        ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${ROOMWEB_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ROOMWEB_LAUNCHER})
endif()

add_compile_options(-Wall -Wextra)
if(ROOMWEB_WERROR)
    add_compile_options(-Werror)
endif()

if(ROOMWEB_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# The code that only drives the system or stands in for its surroundings (the stand-ins,
# the tests, the corpus replays, the benchmarks) is compiled without optimisation and
# with AddressSanitizer alone in a sanitizer build, where most of the cold build's time
# would otherwise go to optimising and instrumenting it. The system's own code keeps the
# build's optimisation and both sanitizers, and the test run spends its time there. Other
# builds (the benchmarks' Release build above all) compile it as they compile the system.
set(ROOMWEB_SUPPORT_COMPILE_OPTIONS "")
if(ROOMWEB_SANITIZE)
    set(ROOMWEB_SUPPORT_COMPILE_OPTIONS -O0 -fno-sanitize=undefined)
endif()

# LLVM's linker, where the compiler can use it: the test build links about a hundred
# programs, each carrying the sanitizers and the debug information of every library, and
# GNU ld takes three times as long over each.
if(NOT WIN32)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld ROOMWEB_HAVE_LLD)
    if(ROOMWEB_HAVE_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

set(CMAKE_AUTOMOC ON)

# roomweb_add_pch(<name> [LIBS <item>...] HEADERS <header>...)
#   Makes one precompiled header in the empty static library <name>, compiled with the
#   settings that LIBS bring; other targets use it through
#   target_precompile_headers(<target> REUSE_FROM <name>). A header made once for many
#   targets costs one compilation instead of one per target. The compiler takes it only
#   when the user's options match (optimisation level, sanitizers, the macros that the
#   headers read); otherwise -Winvalid-pch, an error here, says so.
function(roomweb_add_pch name)
    cmake_parse_arguments(P "" "" "LIBS;HEADERS" ${ARGN})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header's own library.\n")
    add_library(${name} STATIC ${source})
    target_link_libraries(${name} PRIVATE ${P_LIBS})
    target_precompile_headers(${name} PRIVATE ${P_HEADERS})
endfunction()

# roomweb_check_sorted(<what> <file>...): stops the configuration when the files are not
# in sorted order, so that every source list of the project stays sorted.
function(roomweb_check_sorted what)
    set(sorted ${ARGN})
    list(SORT sorted)
    if(NOT "${ARGN}" STREQUAL "${sorted}")
        message(FATAL_ERROR "${what}: list the sources in sorted order:\n  ${sorted}")
    endif()
endfunction()
