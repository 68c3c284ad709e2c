# Runs the 64-bit Windows build of prodinfo under Wine: sets the installation identifier
# with Wine's own `reg`, then lets prodinfo_winecheck.exe load the DLL and check it.
# The Wine prefix is private to the build folder and made on first use.
# cmake -DBINARY_DIR=<x86_64 build folder> -P wine-check.cmake

set(ENV{WINEPREFIX} ${BINARY_DIR}/wineprefix)
set(ENV{WINEDEBUG} -all)
# No prompts to install the .NET and HTML engines on first start.
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
set(bin ${BINARY_DIR}/bin)

function(wine)
    execute_process(COMMAND ${ARGV} WORKING_DIRECTORY ${bin} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        execute_process(COMMAND wineserver -k)
        message(FATAL_ERROR "failed (${rc}): ${ARGV}")
    endif()
endfunction()

if(NOT EXISTS ${BINARY_DIR}/wineprefix/system.reg)
    message(STATUS "making the Wine prefix (first start)")
    wine(wineboot --init)
endif()
wine(wine reg add "HKCU\\Software\\kyzel\\lumo" /v InstallIdentification /t REG_SZ /d 000123 /f)
wine(wine prodinfo_winecheck.exe)
# Ends this prefix's server now rather than after its idle delay.
execute_process(COMMAND wineserver -k)
