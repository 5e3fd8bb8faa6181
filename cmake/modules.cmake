# Extra targets: the web export and its embedded asset table, and the Linux
# desktop platform (GTK 3 + WebKitGTK 4.1).

# ---------------------------------------------------------------------------
# Web export: `npm run build` in web/ writes the static export to web/out/.
set(VELK_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(VELK_WEB_OUT ${VELK_WEB_DIR}/out)
set(VELK_WEB_STAMP ${CMAKE_BINARY_DIR}/web-export.stamp)

find_program(VELK_NPM npm)
file(GLOB_RECURSE VELK_WEB_SOURCES CONFIGURE_DEPENDS
  ${VELK_WEB_DIR}/app/*
  ${VELK_WEB_DIR}/components/*
  ${VELK_WEB_DIR}/lib/*
  ${VELK_WEB_DIR}/hooks/*
  ${VELK_WEB_DIR}/public/*)
list(FILTER VELK_WEB_SOURCES EXCLUDE REGEX "\\.test\\.(ts|tsx)$")
list(APPEND VELK_WEB_SOURCES
  ${VELK_WEB_DIR}/package.json ${VELK_WEB_DIR}/package-lock.json
  ${VELK_WEB_DIR}/next.config.ts ${VELK_WEB_DIR}/postcss.config.mjs ${VELK_WEB_DIR}/tsconfig.json)

if(NOT VELK_NPM)
  message(FATAL_ERROR "npm is required to build the web interface")
endif()

add_custom_command(
  OUTPUT ${VELK_WEB_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env NEXT_TELEMETRY_DISABLED=1 ${VELK_NPM} run build --silent
  COMMAND ${CMAKE_COMMAND} -E touch ${VELK_WEB_STAMP}
  WORKING_DIRECTORY ${VELK_WEB_DIR}
  DEPENDS ${VELK_WEB_SOURCES}
  COMMENT "Building the web interface (static export)"
  USES_TERMINAL
  VERBATIM)
add_custom_target(velk_web_export DEPENDS ${VELK_WEB_STAMP})

# ---------------------------------------------------------------------------
# Asset table: the generator packs web/out/ into a blob and a C++ table.
add_executable(velk_embed_assets tools/embed_assets.cpp tools/asset_pack.cpp src/assets/asset_store.cpp)
target_include_directories(velk_embed_assets PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(velk_embed_assets PRIVATE PkgConfig::BROTLI OpenSSL::Crypto)

set(VELK_ASSETS_CPP ${CMAKE_BINARY_DIR}/generated/assets/embedded_assets.cpp)
set(VELK_ASSETS_BLOB ${CMAKE_BINARY_DIR}/generated/assets/embedded_assets.bin)
add_custom_command(
  OUTPUT ${VELK_ASSETS_CPP} ${VELK_ASSETS_BLOB}
  COMMAND velk_embed_assets ${VELK_WEB_OUT} ${VELK_ASSETS_CPP} ${VELK_ASSETS_BLOB}
  DEPENDS velk_embed_assets ${VELK_WEB_STAMP}
  COMMENT "Embedding the web interface"
  VERBATIM)
add_library(velk_assets STATIC ${VELK_ASSETS_CPP})
set_source_files_properties(${VELK_ASSETS_CPP} PROPERTIES OBJECT_DEPENDS ${VELK_ASSETS_BLOB})
target_link_libraries(velk_assets PUBLIC velk_core)

# The packer also serves the asset store's tests.
add_library(velk_asset_pack STATIC tools/asset_pack.cpp)
target_include_directories(velk_asset_pack PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(velk_asset_pack PUBLIC velk_core)

# ---------------------------------------------------------------------------
# Linux desktop platform.
if(WEBKIT_FOUND)
  file(GLOB VELK_LINUX_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/linux/*.cpp)
  add_library(velk_linux STATIC ${VELK_LINUX_SOURCES})
  target_link_libraries(velk_linux PUBLIC velk_core velk_assets PkgConfig::WEBKIT)

  # A bare web view loading the same export from disk, for the first-paint
  # benchmark (built on demand by scripts/bench-first-paint).
  add_executable(velk_bare_webview EXCLUDE_FROM_ALL tools/bare_webview.cpp)
  target_link_libraries(velk_bare_webview PRIVATE velk_core PkgConfig::WEBKIT)

  # Drags files onto the window in the desktop smoke test.
  add_executable(velk_drag_files tests/desktop/drag_files.cpp)
  pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst x11)
  target_link_libraries(velk_drag_files PRIVATE PkgConfig::WEBKIT PkgConfig::XTST)
  # Types keys into the window in the desktop connection test.
  add_executable(velk_type_keys tests/desktop/type_keys.cpp)
  target_link_libraries(velk_type_keys PRIVATE PkgConfig::XTST)
else()
  message(WARNING "GTK 3 / WebKitGTK 4.1 / libnotify not found: velk-web builds without its window")
endif()

# ---------------------------------------------------------------------------
# Tests that need the targets above; added once the test executable exists.
function(velk_modules_tests)
  target_link_libraries(velk_tests PRIVATE velk_asset_pack velk_assets)
  if(TARGET velk_linux)
    # The program without its window, for the tests that run it headless.
    add_executable(velk-web-headless ${CMAKE_SOURCE_DIR}/src/main.cpp)
    target_link_libraries(velk-web-headless PRIVATE velk_core)
    add_dependencies(velk_tests velk-web-headless)
  endif()
  if(TARGET velk_linux)
    add_test(NAME desktop_smoke
      COMMAND ${CMAKE_SOURCE_DIR}/tests/desktop/smoke.sh $<TARGET_FILE:velk-web> ${CMAKE_BINARY_DIR}/test-artifacts
              $<TARGET_FILE:velk_drag_files>)
    set_tests_properties(desktop_smoke PROPERTIES LABELS desktop TIMEOUT 240 RUN_SERIAL TRUE)
    add_test(NAME desktop_connect
      COMMAND ${CMAKE_SOURCE_DIR}/tests/desktop/connect.sh $<TARGET_FILE:velk-web> ${CMAKE_SOURCE_DIR}
              ${CMAKE_BINARY_DIR}/test-artifacts $<TARGET_FILE:velk_type_keys>)
    set_tests_properties(desktop_connect PROPERTIES LABELS desktop TIMEOUT 240 RUN_SERIAL TRUE)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL velk_modules_tests)
