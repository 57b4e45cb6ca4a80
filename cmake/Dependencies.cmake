# Every library comes from Debian's packages (scripts/setup.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(glm REQUIRED CONFIG)
find_package(nlohmann_json 3.11 REQUIRED CONFIG)
find_package(SDL2 REQUIRED CONFIG)
find_package(OpenAL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Bullet REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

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
