# Tests that open sockets run inside a throwaway network namespace (the test lab), so
# that no packet of theirs can reach a real network. Plain unit tests use add_test.
set(VORLANE_LAB_RUN ${PROJECT_SOURCE_DIR}/tools/lab/lab-run)

# The Windows build's test programs run under Wine (tools/windows/wine-run.in), each in the
# lab as well: Wine's own processes open sockets too.
set(VORLANE_TEST_EMULATOR)
if(WIN32 AND CMAKE_CROSSCOMPILING)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
        OUTPUT_VARIABLE libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
        OUTPUT_VARIABLE winpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
    cmake_path(GET libstdcxx PARENT_PATH compilerDlls)
    cmake_path(GET winpthread PARENT_PATH threadDlls)
    cmake_path(SET qtDlls NORMALIZE "${Qt6_DIR}/../../../bin")
    set(VORLANE_WINE_DLL_DIRS "${qtDlls};${compilerDlls};${threadDlls}")
    set(VORLANE_WINE_TEMPLATE ${PROJECT_BINARY_DIR}/wine-template)
    configure_file(${PROJECT_SOURCE_DIR}/tools/windows/wine-run.in
        ${PROJECT_BINARY_DIR}/wine-run @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE
        OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(VORLANE_TEST_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)
endif()

# The journal of changes is on by default: each test keeps its own under the build folder, so
# that no test writes into the home folder, and none inherits the user's journal settings.
function(vorlane_test_journal_home name)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
        "XDG_DATA_HOME=${PROJECT_BINARY_DIR}/test-data/${name}"
        "VORLANE_JOURNAL=" "VORLANE_TEAM_JOURNAL=")
endfunction()

# vorlane_add_lab_test(NAME <name> COMMAND <cmd> [args...] [LAB_ARGS <lab-run options>...]
#                      [TIMEOUT <seconds>])
function(vorlane_add_lab_test)
    cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "COMMAND;LAB_ARGS" ${ARGN})
    add_test(NAME ${ARG_NAME} COMMAND ${VORLANE_LAB_RUN} ${ARG_LAB_ARGS} -- ${ARG_COMMAND})
    set_tests_properties(${ARG_NAME} PROPERTIES LABELS lab
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LAB_BOARD_SIM=$<TARGET_FILE:vorlane-board-sim>")
    vorlane_test_journal_home(${ARG_NAME})
    if(ARG_TIMEOUT)
        set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    endif()
endfunction()

# A test that this build cannot run: it prints why and counts as skipped (ctest lists it with
# the reason), so that nothing is left out unseen.
function(vorlane_skipped_test name reason)
    add_test(NAME ${name} COMMAND sh -c "echo \"SKIPPED: $1\"; exit 77" sh "${reason}")
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# A plain QtTest executable from one source file, linked to the given libraries.
function(vorlane_add_qtest name)
    cmake_parse_arguments(ARG "LAB" "TIMEOUT" "SOURCES;LIBS;LAB_ARGS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    if(ARG_LAB OR VORLANE_TEST_EMULATOR)
        # Under Wine the report goes through a file (see tools/windows/wine-run.in).
        if(VORLANE_TEST_EMULATOR)
            set(emulator ${VORLANE_TEST_EMULATOR} --qtest)
        endif()
        vorlane_add_lab_test(NAME ${name} COMMAND ${emulator} $<TARGET_FILE:${name}>
            LAB_ARGS ${ARG_LAB_ARGS} TIMEOUT ${ARG_TIMEOUT})
    else()
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
        vorlane_test_journal_home(${name})
        if(ARG_TIMEOUT)
            set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
        endif()
    endif()
endfunction()
