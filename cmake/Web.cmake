# The browser build (emscripten): the same targets the native build finds in
# Debian's packages, made from what the browser has and what we build here.
#
# - Header-only libraries (nlohmann-json, glm, stb) are copied from /usr/include
#   into a header folder of this build: adding /usr/include itself to the
#   compile lines would put the host's C library headers before emscripten's.
# - Bullet is built from Debian's source package (cmake/web/fetch-bullet-source.sh
#   fetches it once into this build folder through a private apt configuration),
#   single precision like Debian's libbullet, one combined source file per library.
# - GLFW, WebGL 2 (OpenGL ES 3.0) and OpenAL come with emscripten.
set(RC_WEB_DEPS ${CMAKE_BINARY_DIR}/_deps)
set(RC_WEB_INCLUDE ${RC_WEB_DEPS}/include)

foreach(dir nlohmann glm stb)
  if(NOT EXISTS ${RC_WEB_INCLUDE}/${dir})
    if(NOT EXISTS /usr/include/${dir})
      message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps")
    endif()
    file(COPY /usr/include/${dir} DESTINATION ${RC_WEB_INCLUDE})
  endif()
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${RC_WEB_INCLUDE})

add_library(rc_glm INTERFACE)
target_include_directories(rc_glm SYSTEM INTERFACE ${RC_WEB_INCLUDE})
target_compile_definitions(rc_glm INTERFACE GLM_FORCE_RADIANS GLM_ENABLE_EXPERIMENTAL)

add_library(rc_stb INTERFACE)
target_include_directories(rc_stb SYSTEM INTERFACE ${RC_WEB_INCLUDE}/stb)

# Bullet from Debian's source package.
execute_process(
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/web/fetch-bullet-source.sh ${RC_WEB_DEPS}/bullet
  OUTPUT_VARIABLE RC_BULLET_SOURCE OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE fetched)
if(NOT fetched EQUAL 0 OR NOT EXISTS ${RC_BULLET_SOURCE}/src/btBulletDynamicsAll.cpp)
  message(FATAL_ERROR "Bullet's source package could not be fetched (see the messages above)")
endif()
message(STATUS "Bullet sources: ${RC_BULLET_SOURCE}")
add_library(rc_bullet STATIC ${RC_BULLET_SOURCE}/src/btLinearMathAll.cpp
  ${RC_BULLET_SOURCE}/src/btBulletCollisionAll.cpp ${RC_BULLET_SOURCE}/src/btBulletDynamicsAll.cpp)
target_include_directories(rc_bullet SYSTEM PUBLIC ${RC_BULLET_SOURCE}/src)
# Bullet's own code is built optimised in every build type, as Debian's library is.
target_compile_options(rc_bullet PRIVATE -O2 -w)
add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_link_libraries(PkgConfig::BULLET INTERFACE rc_bullet)

add_library(PkgConfig::GLFW INTERFACE IMPORTED)
target_link_options(PkgConfig::GLFW INTERFACE -sUSE_GLFW=3)
add_library(PkgConfig::GLES INTERFACE IMPORTED)
target_link_options(PkgConfig::GLES INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
add_library(PkgConfig::EGL INTERFACE IMPORTED)
add_library(PkgConfig::OPENAL INTERFACE IMPORTED)
target_link_options(PkgConfig::OPENAL INTERFACE -lopenal)


# The link's optimiser (binaryen) inlines every function that has one caller, whatever its size.
# The browser's engine (V8) first runs a function as quickly compiled baseline code and swaps in
# the optimised code only at its next call: a loop that runs once for the whole program (a
# benchmark's main, the headless frame loop) would then run the frame it swallowed as baseline
# code to the end. Only small functions are inlined into their one caller.
add_link_options("SHELL:-sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=100")

# The program's content and fonts are packed into its own file system (cmake/WebApp.cmake).
set(RC_PROGRAM_CONTENT_DIR /content)
add_compile_definitions(RC_FONT_DIR="/fonts")

set(RC_BUILD_TESTS OFF)
# Benchmarks only when asked (-DRC_BUILD_BENCH=ON): bench/web-vs-native.sh builds them in a folder of their own.
set(RC_FUZZ OFF)
