# The Windows forms of prodinfo and zelkaswitch, made and checked by the test run: the
# shipped 32-bit binaries, and a 64-bit prodinfo run under Wine (the machines running the
# tests cannot execute 32-bit code). Each build is a separate project in its own folder.
# They carry the label "windows": `ctest -LE windows` leaves them out of a quick run.
foreach(arch i686 x86_64)
    add_test(NAME windows_build_${arch}
             COMMAND ${CMAKE_COMMAND} -DARCH=${arch} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                     -DBINARY_DIR=${CMAKE_BINARY_DIR}/windows-${arch}
                     -P ${PROJECT_SOURCE_DIR}/cmake/windows-check.cmake)
    set_tests_properties(windows_build_${arch} PROPERTIES
        FIXTURES_SETUP windows_${arch} TIMEOUT 900 LABELS windows)
endforeach()

add_test(NAME windows_wine
         COMMAND ${CMAKE_COMMAND} -DBINARY_DIR=${CMAKE_BINARY_DIR}/windows-x86_64
                 -P ${PROJECT_SOURCE_DIR}/cmake/wine-check.cmake)
# Wine's first start makes its prefix, which takes long on a slow machine.
set_tests_properties(windows_wine PROPERTIES FIXTURES_REQUIRED windows_x86_64 TIMEOUT 1200
                     LABELS windows)
