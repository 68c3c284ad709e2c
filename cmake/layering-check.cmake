# Checks that roomweb's targets use one another in one direction: every header and source
# in a subsystem's folder (its tests aside) includes headers of roomweb only from its own
# target and from the targets it links, directly or through others, and the links have no
# circle. Run by the test run from the project's root:
# cmake -DLAYERS=<build>/layering.txt -P layering-check.cmake
# The layers file has one line per target: "<target> <folder> <targets it links>...".

cmake_minimum_required(VERSION 3.22)

if(NOT EXISTS "${LAYERS}")
    message(FATAL_ERROR "no layers file ${LAYERS}: configure the build first")
endif()
file(STRINGS "${LAYERS}" lines)
set(targets "")
foreach(line IN LISTS lines)
    string(REPLACE " " ";" fields "${line}")
    list(POP_FRONT fields target folder)
    list(APPEND targets ${target})
    set(folder_${target} ${folder})
    set(links_${target} ${fields})
endforeach()

# What each target reaches through its links; a target that reaches itself is in a circle.
set(failures "")
foreach(target IN LISTS targets)
    set(reached "")
    set(pending ${links_${target}})
    while(pending)
        list(POP_FRONT pending next)
        if(NOT next IN_LIST reached)
            list(APPEND reached ${next})
            list(APPEND pending ${links_${next}})
        endif()
    endwhile()
    if(target IN_LIST reached)
        string(APPEND failures "${target} links itself through the targets it links\n")
    endif()
    set(reached_${target} ${reached})
endforeach()

# The target whose folder holds a path: the longest folder that starts it.
function(owner_of path out)
    set(best "")
    set(best_length 0)
    foreach(target IN LISTS targets)
        set(folder "${folder_${target}}/")
        string(LENGTH "${folder}" length)
        string(FIND "${path}" "${folder}" at)
        if(at EQUAL 0 AND length GREATER best_length)
            set(best ${target})
            set(best_length ${length})
        endif()
    endforeach()
    set(${out} "${best}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} roomweb/*.h roomweb/*.cpp)
list(FILTER files EXCLUDE REGEX "/tests/")
list(LENGTH files count)
foreach(file IN LISTS files)
    owner_of("${file}" owner)
    if(NOT owner)
        continue()
    endif()
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"roomweb/")
    foreach(include IN LISTS includes)
        string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${include}")
        owner_of("${header}" used)
        if(used AND NOT used STREQUAL owner AND NOT used IN_LIST reached_${owner})
            string(APPEND failures
                   "${file} (${owner}) includes ${header} of ${used}, which ${owner} does not link\n")
        endif()
    endforeach()
endforeach()

if(failures)
    message(FATAL_ERROR "${failures}Give the lower target a seam, or move what both use down.")
endif()
message(STATUS "${count} files of ${CMAKE_CURRENT_SOURCE_DIR}/roomweb include only what their targets link")
