# The libFuzzer build (ROOMWEB_FUZZ): clang only, in a build folder of its own. Every
# object gets libFuzzer's coverage hooks and the sanitizers, so that a reader is explored
# and checked wherever it lives; only the fuzz targets link libFuzzer itself.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ROOMWEB_FUZZ needs clang: configure with CC=clang CXX=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer
                    -fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/sanitizer-ignore.txt)
add_link_options(-fsanitize=address,undefined)
