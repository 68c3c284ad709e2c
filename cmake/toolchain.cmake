# Compiler settings shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    # Precompiled headers and ccache only mix with these sloppiness settings.
    set(ROOMWEB_LAUNCHER ${CMAKE_COMMAND} -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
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

set(CMAKE_AUTOMOC ON)

# The precompiled header of the Qt-heavy targets.
function(roomweb_qt_pch target)
    target_precompile_headers(${target} PRIVATE
        <QtCore/QObject> <QtCore/QString> <QtCore/QVariant> <QtCore/QVariantMap>
        <QtCore/QList> <QtCore/QByteArray> <string> <vector> <memory>)
endfunction()
