# Checks that every tracked C++ file is formatted as .clang-format says; run by the test
# run from the project's root. Fix a failing file with `clang-format -i <file>`.
# cmake -DCLANG_FORMAT=<clang-format> -P format-check.cmake

if(NOT CLANG_FORMAT)
    message(FATAL_ERROR "clang-format is missing: scripts/deps.sh installs it")
endif()
execute_process(COMMAND git ls-files -- *.cpp *.h OUTPUT_VARIABLE files RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "git cannot list the tracked files")
endif()
string(REPLACE "\n" ";" files "${files}")
list(FILTER files EXCLUDE REGEX "^$")
list(LENGTH files count)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${files} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "files above are not formatted")
endif()
message(STATUS "${count} files formatted")
