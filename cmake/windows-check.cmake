# Builds the Windows forms of prodinfo and zelkaswitch for one architecture and checks
# the binaries: prodinfo.dll exports getProductInfo by its plain name and nothing else,
# neither binary needs a runtime DLL of the compiler, zelkaswitch.exe is a GUI program
# with its version resource.
# cmake -DARCH=i686|x86_64 -DSOURCE_DIR=<project> -DBINARY_DIR=<folder> -P windows-check.cmake

function(run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "failed (${rc}): ${ARGV}")
    endif()
endfunction()

function(objdump_headers file out)
    execute_process(COMMAND ${ARCH}-w64-mingw32-objdump -p ${file} OUTPUT_VARIABLE text
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "objdump cannot read ${file}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# check(<what> <condition>...): fails the test unless the condition holds.
function(check what)
    if(${ARGN})
        message(STATUS "ok: ${what}")
    else()
        message(FATAL_ERROR "not so: ${what}")
    endif()
endfunction()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/cmake/windows -B ${BINARY_DIR} -G Ninja
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/mingw.cmake
    -DROOMWEB_MINGW_ARCH=${ARCH})
run(${CMAKE_COMMAND} --build ${BINARY_DIR})

if(ARCH STREQUAL "i686")
    set(format "pei-i386")
else()
    set(format "pei-x86-64")
endif()

foreach(binary prodinfo.dll zelkaswitch.exe)
    objdump_headers(${BINARY_DIR}/bin/${binary} headers)
    string(FIND "${headers}" "file format ${format}" at)
    check("${binary} is ${format}" at GREATER -1)
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
    string(TOLOWER "${imports}" imports)
    foreach(import IN LISTS imports)
        string(REGEX MATCH "(kernel32|advapi32|user32|msvcrt)\\.dll$" system "${import}")
        check("${binary} imports only system libraries (${import})" system)
    endforeach()
    set(headers_${binary} "${headers}")
endforeach()

# The export table: every line after the name table's heading up to the blank line.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)*" exports
       "${headers_prodinfo.dll}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" names "${exports}")
list(TRANSFORM names REPLACE "^\\[ *[0-9]+\\] " "")
check("prodinfo.dll exports exactly getProductInfo (${names})" names STREQUAL "getProductInfo")

string(REGEX MATCH "Subsystem[\t ]+0*2[\t ]+\\(Windows GUI\\)" gui "${headers_zelkaswitch.exe}")
check("zelkaswitch.exe is a GUI program" gui)
file(STRINGS ${BINARY_DIR}/bin/zelkaswitch.exe versions ENCODING UTF-16LE REGEX "^1\\.0\\.0\\.0$")
check("zelkaswitch.exe carries version 1.0.0.0" versions)
