# The subsystems of roomweb: each is one static library that the tests link, and the
# roomweb shared library links all of them whole.
#
# roomweb_add_subsystem(<target> SOURCES <file>... [LIBS <item>...])
#   Declares the static library <target> of one subsystem (or of one layer of it), from
#   sources inside the calling folder, given relative to it and kept in sorted order; its
#   headers are the folder's too. LIBS are linked PUBLIC: the targets below it that it
#   uses, and the stand-ins. The target includes by path from the project root
#   ("roomweb/pages/lumoroot.h"), gets the shared precompiled header of the system, and is
#   recorded in the global property ROOMWEB_SUBSYSTEMS for roomweb_link_subsystems and the
#   layering test. Further settings (compile definitions, extra libraries) go through the
#   plain target_* commands after the call.
#
# roomweb_link_subsystems(<target>)
#   Links every target recorded by roomweb_add_subsystem whole into <target> (a shared
#   library), so that what a subsystem registers at load is there even when nothing refers
#   to it by name. The list is read when the whole project has been read, so the order in
#   which folders declare their subsystems does not matter.

# The precompiled header of the system's code, made once and reused by every subsystem.
# It takes only QtCore's settings, so that any target using QtCore may reuse it.
set(ROOMWEB_QTCORE_PCH_HEADERS
    <QtCore/QByteArray> <QtCore/QList> <QtCore/QObject> <QtCore/QPointer>
    <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QVariantMap>
    <cstdint> <cstring> <map> <memory> <string> <vector>)
roomweb_add_pch(roomweb_syspch LIBS Qt5::Core HEADERS ${ROOMWEB_QTCORE_PCH_HEADERS})
# The same header for the stand-ins, compiled with their options where those differ.
if(ROOMWEB_SUPPORT_COMPILE_OPTIONS)
    roomweb_add_pch(roomweb_supportpch LIBS Qt5::Core HEADERS ${ROOMWEB_QTCORE_PCH_HEADERS})
    target_compile_options(roomweb_supportpch PRIVATE ${ROOMWEB_SUPPORT_COMPILE_OPTIONS})
    set(ROOMWEB_SUPPORT_PCH roomweb_supportpch)
else()
    set(ROOMWEB_SUPPORT_PCH roomweb_syspch)
endif()

function(roomweb_add_subsystem target)
    cmake_parse_arguments(S "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT S_SOURCES)
        message(FATAL_ERROR "roomweb_add_subsystem(${target}): no SOURCES")
    endif()
    roomweb_check_sorted("roomweb_add_subsystem(${target})" ${S_SOURCES})
    foreach(source IN LISTS S_SOURCES)
        if(source MATCHES "^\\.\\./" OR IS_ABSOLUTE "${source}")
            message(FATAL_ERROR "roomweb_add_subsystem(${target}): ${source} lies outside "
                                "the folder; move it into the subsystem's folder")
        endif()
    endforeach()
    add_library(${target} STATIC ${S_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${S_LIBS})
    target_precompile_headers(${target} REUSE_FROM roomweb_syspch)
    set_property(GLOBAL APPEND PROPERTY ROOMWEB_SUBSYSTEMS ${target})
endfunction()

function(roomweb_link_subsystems target)
    # EVAL puts the target's name into the deferred call: its arguments are otherwise
    # expanded only when it runs, in the top folder's scope.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]]
                              CALL _roomweb_link_subsystems_now [[${target}]])")
endfunction()

function(_roomweb_link_subsystems_now target)
    get_property(subsystems GLOBAL PROPERTY ROOMWEB_SUBSYSTEMS)
    # Every object of every subsystem goes into the link, which is what linking each
    # archive whole would do, while each still comes once when subsystems use one another
    # in a cycle. The archives follow for their usage requirements only: with all their
    # symbols defined, the linker takes nothing from them.
    foreach(subsystem IN LISTS subsystems)
        target_sources(${target} PRIVATE $<TARGET_OBJECTS:${subsystem}>)
    endforeach()
    target_link_libraries(${target} PRIVATE ${subsystems})
endfunction()

# roomweb_add_layering_test()
#   Adds the test "layering": every header and source of a subsystem's folder (its tests
#   aside) includes headers of roomweb only from its own target and from the targets it
#   links, directly or through others, and no target links itself through others. The
#   targets' folders and links are written at the end of the configuration into
#   layering.txt, which cmake/layering-check.cmake reads.
function(roomweb_add_layering_test)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _roomweb_write_layering)
    add_test(NAME layering
             COMMAND ${CMAKE_COMMAND} -DLAYERS=${PROJECT_BINARY_DIR}/layering.txt
                     -P ${PROJECT_SOURCE_DIR}/cmake/layering-check.cmake
             WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()

# One line per subsystem: "<target> <folder from the project root> <subsystems it links>".
function(_roomweb_write_layering)
    get_property(subsystems GLOBAL PROPERTY ROOMWEB_SUBSYSTEMS)
    set(lines "")
    foreach(subsystem IN LISTS subsystems)
        get_target_property(folder ${subsystem} SOURCE_DIR)
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
        get_target_property(links ${subsystem} LINK_LIBRARIES)
        set(used "")
        foreach(link IN LISTS links)
            if(link IN_LIST subsystems)
                list(APPEND used ${link})
            endif()
        endforeach()
        list(JOIN used " " used)
        string(APPEND lines "${subsystem} ${folder} ${used}\n")
    endforeach()
    file(WRITE ${PROJECT_BINARY_DIR}/layering.txt "${lines}")
endfunction()
