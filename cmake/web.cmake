# The browser build (emcmake, from scripts/web): the engine, the game and the
# platform layer without SDL, with the web backend, linked into kiln.js and
# kiln.wasm. nlohmann-json and stb_image are header-only; their headers are
# copied from the system so that nothing else of /usr/include is seen.
set(KILN_WEB_INCLUDE ${CMAKE_BINARY_DIR}/include)
foreach(dir /usr/include/nlohmann /usr/include/stb)
  if(NOT EXISTS ${dir})
    message(FATAL_ERROR "${dir} not found: install nlohmann-json3-dev and libstb-dev (scripts/setup --web does)")
  endif()
endforeach()
file(COPY /usr/include/nlohmann DESTINATION ${KILN_WEB_INCLUDE})
file(COPY /usr/include/stb/stb_image.h DESTINATION ${KILN_WEB_INCLUDE}/stb)

# How the page's code is made, for a phone's network and a phone's CPU:
# - exceptions are caught (a missing object inside a step is logged, not
#   fatal), by WebAssembly's own exception handling: without it every call
#   that may throw goes out to JavaScript and back, which costs the code a
#   sixth of its size and a slow phone much of its start (browsers from 2022
#   on: Chrome 95, Firefox 100, Safari 15.2);
# - optimised for size, across the whole program (-Os with link-time
#   optimisation): about half the size of -O3 (docs/performance.md has the
#   figures of each choice).
set(KILN_WEB_CODE -Os -flto -fwasm-exceptions)
# The library keeps coroutines under std::experimental (engine/coroutine.h).
add_compile_options(${KILN_WEB_CODE} -Wno-deprecated-experimental-coroutine)
foreach(lib kiln_engine kiln_game)
  target_compile_options(${lib} PRIVATE ${KILN_WEB_CODE} -Wno-deprecated-experimental-coroutine)
endforeach()

file(GLOB_RECURSE PLATFORM_SRC CONFIGURE_DEPENDS platform/*.cpp)
list(FILTER PLATFORM_SRC EXCLUDE REGEX "/platform/sdl/")
add_library(kiln_platform STATIC ${PLATFORM_SRC})
target_include_directories(kiln_platform SYSTEM PUBLIC ${KILN_WEB_INCLUDE})
target_link_libraries(kiln_platform PUBLIC kiln_engine)
target_compile_options(kiln_platform PRIVATE ${KILN_WEB_CODE})
target_compile_definitions(kiln_platform PUBLIC KILN_SOURCE_DIR="/")

add_executable(kiln app/main.cpp)
target_compile_options(kiln PRIVATE ${KILN_WEB_CODE})
target_link_libraries(kiln PRIVATE kiln_platform kiln_game kiln_engine)
set_target_properties(kiln PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(kiln PRIVATE
  ${KILN_WEB_CODE}
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=1
  -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"ccall\",\"UTF8ToString\",\"addRunDependency\",\"removeRunDependency\"]"
  "-sEXPORTED_FUNCTIONS=[\"_main\",\"_malloc\",\"_free\",\"_kiln_web_snapshot\",\"_kiln_web_screen\",\"_kiln_web_where\",\"_kiln_web_point\"]")
