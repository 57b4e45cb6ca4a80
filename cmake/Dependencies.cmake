# Every library comes from Debian's packages (scripts/setup.sh installs them); the browser build
# takes SDL2, SQLite and Bullet built from Debian's sources by scripts/web.sh.
find_package(PkgConfig REQUIRED)
find_package(glm REQUIRED CONFIG)
find_package(nlohmann_json 3.11 REQUIRED CONFIG)
find_package(SDL2 REQUIRED CONFIG)
find_package(SQLite3 REQUIRED)
find_package(Bullet REQUIRED)
find_package(Threads REQUIRED)

# pp_gl, pp_stb, pp_openal and pp_sdl2 name what the engine links, on either platform.
add_library(pp_gl INTERFACE)
add_library(pp_stb INTERFACE)
add_library(pp_openal INTERFACE)
add_library(pp_sdl2 INTERFACE)
if(EMSCRIPTEN)
  # WebGL2 and OpenAL over WebAudio are emscripten's own; stb's implementations are compiled in
  # (platform/render/StbImplementations.cpp), as there is no prebuilt library.
  target_link_options(pp_gl INTERFACE -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2)
  target_link_libraries(pp_openal INTERFACE -lopenal)
  find_path(PP_STB_INCLUDE_DIR stb_vorbis.h PATH_SUFFIXES stb REQUIRED)
  get_filename_component(PP_STB_PARENT_DIR ${PP_STB_INCLUDE_DIR} DIRECTORY)
  target_include_directories(pp_stb SYSTEM INTERFACE ${PP_STB_INCLUDE_DIR} ${PP_STB_PARENT_DIR})
  target_compile_definitions(pp_stb INTERFACE PP_STB_IMPLEMENTATIONS)
  # The SDL2 built from source, not the emscripten port its sysroot stub points to.
  if(TARGET SDL2::SDL2-static)
    target_link_libraries(pp_sdl2 INTERFACE SDL2::SDL2-static)
  else()
    target_link_libraries(pp_sdl2 INTERFACE SDL2::SDL2)
  endif()
else()
  find_package(OpenAL REQUIRED)
  pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
  pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
  target_link_libraries(pp_gl INTERFACE PkgConfig::EPOXY)
  target_link_libraries(pp_stb INTERFACE PkgConfig::STB)
  target_link_libraries(pp_openal INTERFACE OpenAL::OpenAL)
  target_link_libraries(pp_sdl2 INTERFACE SDL2::SDL2)
endif()

# Debian's BulletConfig.cmake has a broken include path: wrap the FindBullet results instead.
add_library(pp_bullet INTERFACE)
target_include_directories(pp_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(pp_bullet INTERFACE ${BULLET_LIBRARIES})

if(PP_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(PP_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
