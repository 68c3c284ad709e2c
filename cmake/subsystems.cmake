# The subsystems of roomweb: each is one static library that the tests link, and the
# roomweb shared library links all of them whole.
#
# roomweb_add_subsystem(<target> SOURCES <file>... [LIBS <item>...])
#   Declares the static library <target> of one subsystem (or of one layer of the plug-in
#   core), from sources given relative to the calling folder (a subsystem whose files sit
#   in several folders lists them all here, "../" included) and kept in sorted order. LIBS
#   are linked PUBLIC. The target includes by path from the project root
#   ("roomweb/jsapi/lumoroot.h"), gets the shared precompiled header of the system, and is
#   recorded in the global property ROOMWEB_SUBSYSTEMS for roomweb_link_subsystems.
#   Further settings (compile definitions, extra libraries) go through the plain
#   target_* commands after the call.
#
# roomweb_link_subsystems(<target>)
#   Links every target recorded by roomweb_add_subsystem whole into <target> (a shared
#   library), so that what a subsystem registers at load is there even when nothing refers
#   to it by name. The list is read when the whole project has been read, so the order in
#   which folders declare their subsystems does not matter.

# The precompiled header of the system's code, made once and reused by every subsystem.
# It takes only QtCore's settings, so that any target using QtCore may reuse it.
roomweb_add_pch(roomweb_syspch
    LIBS Qt5::Core
    HEADERS
        <QtCore/QByteArray> <QtCore/QList> <QtCore/QObject> <QtCore/QPointer>
        <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QVariantMap>
        <cstdint> <cstring> <map> <memory> <string> <vector>)

function(roomweb_add_subsystem target)
    cmake_parse_arguments(S "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT S_SOURCES)
        message(FATAL_ERROR "roomweb_add_subsystem(${target}): no SOURCES")
    endif()
    roomweb_check_sorted("roomweb_add_subsystem(${target})" ${S_SOURCES})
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
