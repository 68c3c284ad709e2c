# Runs the 64-bit Windows builds under Wine, in a prefix private to the build folder and
# made on first use:
# - prodinfo: the installation identifier is set with Wine's own `reg`, then
#   prodinfo_winecheck.exe loads the DLL and checks it;
# - zelkaswitch: the runs that need no answer from a message box, since without a display
#   Wine's message boxes answer at once with no button.
# cmake -DBINARY_DIR=<x86_64 build folder> -P wine-check.cmake

set(ENV{WINEPREFIX} ${BINARY_DIR}/wineprefix)
set(ENV{WINEDEBUG} -all)
# No prompts to install the .NET and HTML engines on first start.
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
# No display: nothing may wait for a person.
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
set(bin ${BINARY_DIR}/bin)

function(fail message)
    execute_process(COMMAND wineserver -k)
    message(FATAL_ERROR "${message}")
endfunction()

# wine_in(<folder> <expected exit code> <command>...)
# The output goes through a file: the Wine server started by the command inherits the
# command's output, and a pipe would stay open until that server ends.
function(wine_in folder expected)
    set(output ${BINARY_DIR}/wine-output.txt)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${folder} RESULT_VARIABLE rc TIMEOUT 600
                    OUTPUT_FILE ${output} ERROR_FILE ${output})
    file(READ ${output} text)
    string(STRIP "${text}" text)
    if(text)
        message("${text}")
    endif()
    if(NOT rc STREQUAL expected)
        fail("exit ${rc}, not ${expected}: ${ARGN} (in ${folder})")
    endif()
endfunction()

if(NOT EXISTS ${BINARY_DIR}/wineprefix/system.reg)
    message(STATUS "making the Wine prefix (first start)")
    wine_in(${bin} 0 wineboot --init)
endif()

wine_in(${bin} 0 wine reg add "HKCU\\Software\\kyzel\\lumo" /v InstallIdentification /t REG_SZ
        /d 000123 /f)
wine_in(${bin} 0 wine prodinfo_winecheck.exe)

set(work ${BINARY_DIR}/zelkaswitch-run)
set(plugin ${work}/install/9.33.0.0/components/com.lumo.quarn2/131330)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/tool ${work}/elsewhere ${plugin})
file(COPY ${bin}/zelkaswitch.exe DESTINATION ${work}/tool)
set(tool ${work}/tool/zelkaswitch.exe)
# Not in an installation folder: the warning, then exit code 2.
wine_in(${work}/elsewhere 2 wine ${tool})
# The client but neither library file: ends at once with 1.
file(TOUCH ${work}/install/9.33.0.0/Lumo.exe)
wine_in(${work}/install 1 wine ${tool})
# The library present and the question not answered Yes: nothing written or renamed.
file(TOUCH ${plugin}/roomweb.dll)
wine_in(${work}/install 1 wine ${tool})
if(NOT EXISTS ${plugin}/roomweb.dll OR EXISTS ${plugin}/roomweb.dat OR EXISTS ${work}/tool/jc.cmd)
    fail("zelkaswitch changed files without a Yes")
endif()
message(STATUS "zelkaswitch.exe: all runs as expected")

# Ends this prefix's server now rather than after its idle delay.
execute_process(COMMAND wineserver -k)
