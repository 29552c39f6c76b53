# WebAssembly with emscripten: the portable core, the page's module and, for node, the portable
# tests. SIMD is a property of the whole module (an engine without it rejects the module), so it
# is chosen here for every file rather than per fill file as on x86.
# The link runs emscripten's JavaScript tools on the machine's node, which does not look in
# Debian's folder of node modules by itself.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

if(ZEPHYRINE_WASM_SIMD)
  add_compile_options(-msimd128 -mssse3)
  add_link_options(-msimd128)
endif()

# The check that no core header reaches a platform header compiles each header alone, the lane
# headers of every instruction set among them, and WebAssembly has no 256-bit lanes: the native
# and Windows builds, whose compilers see every platform header the core could reach, run it.
set(zephyrine_check_core_headers OFF)

if(ZEPHYRINE_WASM_TESTS)
  # emcmake names node with a flag that node 20 refuses, and node 20's own fetch would take the
  # glue's file paths for addresses: the tests run under node as it is here.
  find_program(ZEPHYRINE_NODE node REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${ZEPHYRINE_NODE};--no-experimental-fetch")
  # The tests throw and catch, and read files through node (the picture folders, fixtures). By
  # default emscripten aborts on any throw, so every library of this tree is built to unwind.
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)

  # Debian's GoogleTest sources, built by emscripten: the system's library is native. Its own
  # warnings are not this project's, so it is added without the warning options above.
  get_directory_property(zephyrine_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "-fexceptions;$<$<BOOL:${ZEPHYRINE_WASM_SIMD}>:-msimd128>")
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${zephyrine_options}")
  include(GoogleTest)
endif()
