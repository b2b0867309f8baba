# The browser build links static WebAssembly builds of SDL2, its satellites, freetype and libxml2 from the
# dependency cache that tools/web/build-deps.sh fills (CHALK_WEB_DEPS_PREFIX). They stand in for the
# pkg-config targets the native build uses, under the same names.
set(CHALK_WEB_DEPS_PREFIX "$ENV{CHALK_WEB_DEPS_PREFIX}" CACHE PATH
    "Prefix of the WebAssembly dependency libraries (tools/web/build-deps.sh prints it)")
if(NOT CHALK_WEB_DEPS_PREFIX)
  # The cache that matches the installed versions, if it has been built.
  execute_process(COMMAND bash "${PROJECT_SOURCE_DIR}/tools/web/build-deps.sh" --cached
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE missing)
  if(NOT missing)
    set(CHALK_WEB_DEPS_PREFIX "${found}" CACHE PATH "" FORCE)
  endif()
endif()
if(NOT EXISTS "${CHALK_WEB_DEPS_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No WebAssembly dependencies at '${CHALK_WEB_DEPS_PREFIX}': run tools/web/build-deps.sh "
                      "once (it caches them; or point CHALK_WEB_DEPS_PREFIX at a prefix that has them)")
endif()

function(chalk_web_library target)
  add_library(${target} INTERFACE IMPORTED)
  set(paths)
  foreach(name ${ARGN})
    set(file "${CHALK_WEB_DEPS_PREFIX}/lib/lib${name}.a")
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "missing ${file}; remove the dependency cache and run tools/web/build-deps.sh again")
    endif()
    list(APPEND paths "${file}")
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${paths}")
endfunction()

# Link order: the satellites before SDL2, SDL2_ttf before freetype.
chalk_web_library(PkgConfig::SDL2 SDL2_image SDL2_ttf SDL2_mixer SDL2 freetype)
set_target_properties(PkgConfig::SDL2 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
  "${CHALK_WEB_DEPS_PREFIX}/include;${CHALK_WEB_DEPS_PREFIX}/include/SDL2")
chalk_web_library(PkgConfig::LIBXML2 xml2)
set_target_properties(PkgConfig::LIBXML2 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
  "${CHALK_WEB_DEPS_PREFIX}/include/libxml2")

# The QA script parser reports a bad number through an exception; keep them catchable.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
