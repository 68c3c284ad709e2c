# How test programs are built and run.
#
# roomweb_add_test(<name> SOURCES <file>... [SEPARATE <file>...] [LIBS <item>...])
#   One GoogleTest program from SOURCES kept in sorted order, linked with LIBS, the test
#   support (tests/support: the main and the shared fixtures) and GoogleTest, and run by
#   ctest as one test (a program starts a QApplication, so starting it once per case would
#   cost more than the cases themselves). The sources are compiled together as one unity
#   file over the shared precompiled header (GoogleTest, Qt, the standard library), which
#   spares compiling the same headers and templates once per source. A source that cannot
#   share the unity file (its file-local names clash with another's) is also named in
#   SEPARATE and compiled on its own; sharing or renaming the clashing name is the better
#   cure.
#
# roomweb_test_properties(<test>)
#   The run settings of every test: the offscreen Qt platform, the sanitizers' options and
#   the suppressions of tests/lsan.supp. For tests added with add_test directly.

# The build folder's path that Qt's test library puts on every compiler command line would
# keep ccache from sharing test objects between clones in different folders; its one user,
# QFINDTESTDATA, is not used here.
get_target_property(_defs Qt5::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER _defs EXCLUDE REGEX "^QT_TESTCASE_BUILDDIR=")
set_target_properties(Qt5::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${_defs}")

# Test code is compiled without optimisation: optimising it under the sanitizers made it
# take two to three times as long to compile and bought nothing, since the tests spend
# their time in the system's code, which keeps the build's optimisation level. In a
# sanitizer build it is support code (toolchain.cmake).
set(ROOMWEB_TEST_COMPILE_OPTIONS -O0 ${ROOMWEB_SUPPORT_COMPILE_OPTIONS})
list(REMOVE_DUPLICATES ROOMWEB_TEST_COMPILE_OPTIONS)
# In a unity file the test sources are included files, where GCC takes a fixture class in
# an anonymous namespace for one in a header.
set(ROOMWEB_TEST_UNITY_OPTIONS -Wno-subobject-linkage)

roomweb_add_pch(roomweb_testpch
    LIBS Qt5::Widgets Qt5::Test GTest::gtest
    HEADERS
        <gtest/gtest.h>
        <QtCore/QCoreApplication> <QtCore/QDir> <QtCore/QFile> <QtCore/QObject>
        <QtCore/QPointer> <QtCore/QString> <QtCore/QStringList> <QtCore/QTemporaryDir>
        <QtCore/QVariant> <QtCore/QVariantMap> <QtTest/QSignalSpy>
        <functional> <memory> <string> <thread> <vector>)
target_compile_options(roomweb_testpch PRIVATE ${ROOMWEB_TEST_COMPILE_OPTIONS})

function(roomweb_test_properties test)
    set_tests_properties(${test} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
endfunction()

function(roomweb_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;SEPARATE;LIBS" ${ARGN})
    roomweb_check_sorted("roomweb_add_test(${name})" ${T_SOURCES})
    # The unity file names its sources by their path from the project root, never by an
    # absolute path (as CMake's own unity files do), so that ccache shares its object
    # between clones in different folders. The sources stay in the target, not compiled
    # there, so that moc still finds the classes they declare.
    set(unity ${CMAKE_CURRENT_BINARY_DIR}/${name}_unity.cpp)
    set(includes "")
    set(separate "")
    foreach(source IN LISTS T_SOURCES)
        if(source IN_LIST T_SEPARATE)
            list(APPEND separate ${source})
            continue()
        endif()
        file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${source})
        string(APPEND includes "#include \"${path}\"\n")
    endforeach()
    file(CONFIGURE OUTPUT ${unity} CONTENT "${includes}")
    add_executable(${name} ${unity} ${T_SOURCES})
    list(REMOVE_ITEM T_SOURCES ${separate})
    set_source_files_properties(${T_SOURCES} PROPERTIES HEADER_FILE_ONLY ON)
    target_link_libraries(${name} PRIVATE ${T_LIBS} testsupport GTest::gtest)
    target_compile_options(${name} PRIVATE ${ROOMWEB_TEST_COMPILE_OPTIONS}
                                          ${ROOMWEB_TEST_UNITY_OPTIONS})
    target_precompile_headers(${name} REUSE_FROM roomweb_testpch)
    # The moc output of a test program is mostly empty, and loading the header would cost
    # more than compiling it.
    set_source_files_properties(
        ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${name} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    roomweb_test_properties(${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
