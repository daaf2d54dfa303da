# The browser build: engine, game and app compiled to WebAssembly with Emscripten, drawn with
# WebGL 2. Configured by the web preset (scripts/web-deps.sh prepares the libraries first); the
# page, its data file and the service worker go to build/web/dist/ (scripts/build-web.sh does it all).
set(TAPSTORY_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps" CACHE PATH "Libraries made by scripts/web-deps.sh")
set(TAPSTORY_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web/dist" CACHE PATH "The folder the page is served from")
set(TAPSTORY_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH "The font packaged with the page")
if(NOT EXISTS "${TAPSTORY_WEB_DEPS}/lib/libsqlite3.a")
  message(FATAL_ERROR "${TAPSTORY_WEB_DEPS}/lib/libsqlite3.a is missing: run scripts/web-deps.sh first")
endif()

# Sources the browser has no use for, or whose desktop libraries it lacks; the browser's side of
# each piece is the FooWeb.cpp beside it.
set(TAPSTORY_DESKTOP_ONLY
  engine/app/Window.cpp engine/app/Headless.cpp engine/app/ImGuiLayer.cpp engine/app/Inspector.cpp
  engine/app/AuthoringRun.cpp
  engine/platform/http/HttpClient.cpp engine/platform/events/EventUploader.cpp
  engine/platform/audio/MixerAudioBackend.cpp
  engine/render/GlyphAtlas.cpp)

set(TAPSTORY_WEB_WARNINGS -Wall -Wextra -Wno-missing-field-initializers -Wno-deprecated-experimental-coroutine)
if(TAPSTORY_WERROR)
  list(APPEND TAPSTORY_WEB_WARNINGS -Werror)
endif()

file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS engine/*.cpp)
foreach(f ${TAPSTORY_DESKTOP_ONLY})
  list(REMOVE_ITEM ENGINE_SOURCES "${CMAKE_SOURCE_DIR}/${f}")
endforeach()
add_library(engine OBJECT ${ENGINE_SOURCES})
target_include_directories(engine PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(engine SYSTEM PUBLIC "${CMAKE_SOURCE_DIR}/web/compat" "${TAPSTORY_WEB_DEPS}/include")
target_compile_options(engine PRIVATE ${TAPSTORY_WEB_WARNINGS})
# Tail calls: coroutines hand over to each other with symmetric transfer.
target_compile_options(engine PUBLIC -fexceptions -mtail-call -include "${CMAKE_SOURCE_DIR}/web/compat/WebCompat.h")
target_compile_definitions(engine PUBLIC GLM_FORCE_RADIANS GLM_ENABLE_EXPERIMENTAL FMT_HEADER_ONLY
  TAPSTORY_DEFAULT_FONT="/fonts/DejaVuSans.ttf")

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS game/*.cpp)
add_library(game OBJECT ${GAME_SOURCES})
target_compile_options(game PRIVATE ${TAPSTORY_WEB_WARNINGS})
target_link_libraries(game PUBLIC engine)

# The toolkit's scripts (rigs, paint) appear in the game's content, so they come along; the
# authoring commands and the inspector (engine/app) do not.
file(GLOB_RECURSE TOOLS_SOURCES CONFIGURE_DEPENDS tools/*.cpp)
add_library(tools OBJECT ${TOOLS_SOURCES})
target_compile_options(tools PRIVATE ${TAPSTORY_WEB_WARNINGS})
target_link_libraries(tools PUBLIC engine)

add_executable(tapstory apps/tapstory/main.cpp apps/tapstory/WebStatus.cpp)
target_compile_options(tapstory PRIVATE ${TAPSTORY_WEB_WARNINGS})
target_link_libraries(tapstory PRIVATE engine game tools "${TAPSTORY_WEB_DEPS}/lib/libsqlite3.a")
set_target_properties(tapstory PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${TAPSTORY_WEB_OUT}" SUFFIX ".js")
file(GLOB_RECURSE TAPSTORY_CONTENT_FILES CONFIGURE_DEPENDS content/*)
target_link_options(tapstory PRIVATE
  -fexceptions -mtail-call
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -lidbfs.js
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -sENVIRONMENT=web --profiling-funcs
  -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,ENV,addRunDependency,removeRunDependency,allocateUTF8,UTF8ToString]
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
  "--preload-file=${CMAKE_SOURCE_DIR}/content@/content"
  "--preload-file=${TAPSTORY_WEB_FONT}@/fonts/DejaVuSans.ttf")
set_property(TARGET tapstory APPEND PROPERTY LINK_DEPENDS ${TAPSTORY_CONTENT_FILES} ${TAPSTORY_WEB_FONT})

# The page around it: the shell, the service worker and the manifest carry the sizes and hashes
# of this build's wasm and data, so a changed build replaces the cached one.
file(GLOB TAPSTORY_WEB_PAGE CONFIGURE_DEPENDS web/page/*)
add_custom_command(OUTPUT "${TAPSTORY_WEB_OUT}/index.html"
  COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_SOURCE_DIR}/web/page -DOUT=${TAPSTORY_WEB_OUT}
          -P ${CMAKE_SOURCE_DIR}/web/MakePage.cmake
  DEPENDS tapstory ${TAPSTORY_WEB_PAGE} ${CMAKE_SOURCE_DIR}/web/MakePage.cmake
  VERBATIM)
add_custom_target(web-page ALL DEPENDS "${TAPSTORY_WEB_OUT}/index.html")
