# zephyrine_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# A GoogleTest program. Labels say what its tests need: portable (only the CPU; the default), x11 (a
# private Xvfb, which the tests start), threads, wine. The sanitizer build runs portable and x11.
# A WebAssembly build makes the programs only when asked to (ZEPHYRINE_WASM_TESTS), for node,
# which gives a module no threads: a program labelled threads stands there as one disabled test.
function(zephyrine_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(EMSCRIPTEN AND NOT ZEPHYRINE_WASM_TESTS)
    return()
  endif()
  if(EMSCRIPTEN AND "threads" IN_LIST T_LABELS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES DISABLED TRUE LABELS "${T_LABELS}")
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(NOT T_LABELS)
    set(T_LABELS portable)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  # Labels are set once CTest has read the discovered tests: a list passed through
  # gtest_discover_tests' PROPERTIES keeps only its first entry.
  set(labels ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labels}
       "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels})
endfunction()
