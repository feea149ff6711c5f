# The plug-in, one target per layer (cmake/layers.txt), linked two ways. The
# shared library is the product (exports REALPluginMain alone); with the
# stand-in, the static library is the same code for unit tests, fuzzers and
# benchmarks.

# The compile settings of every plug-in object, shared with the probe plug-in
# of the simulated host's tests.
function(kqz_plugin_compile_settings target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(KQZ_HAVE_NO_GNU_UNIQUE)
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
  kqz_warnings(${target})
endfunction()

# Bottom up: a layer may use only those already made, so the table has no cycle.
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/layers.txt _kqz_layer_lines REGEX "^layer ")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/layers.txt)
set(_kqz_layer_objects "")
foreach(_line IN LISTS _kqz_layer_lines)
  string(REGEX REPLACE "^layer ([a-z]+):.*$" "\\1" _layer "${_line}")
  string(REGEX REPLACE "^layer [a-z]+:[ ]*(.*)$" "\\1" _uses "${_line}")
  separate_arguments(_uses UNIX_COMMAND "${_uses}")
  file(GLOB _sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${_layer}/*.cpp)
  if(NOT _sources)
    message(FATAL_ERROR "layer ${_layer} of cmake/layers.txt has no sources")
  endif()
  add_library(kqz_${_layer} OBJECT ${_sources})
  target_include_directories(kqz_${_layer} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(kqz_${_layer} PUBLIC kqz_cf_headers)
  foreach(_used IN LISTS _uses)
    if(NOT TARGET kqz_${_used})
      message(FATAL_ERROR "layer ${_layer} uses ${_used}, which is not below it in cmake/layers.txt")
    endif()
    target_link_libraries(kqz_${_layer} PUBLIC kqz_${_used})
  endforeach()
  kqz_plugin_compile_settings(kqz_${_layer})
  list(APPEND _kqz_layer_objects $<TARGET_OBJECTS:kqz_${_layer}>)
endforeach()
if(KQZ_CF_KIND STREQUAL "standin")
  # platform/ then uses the stand-in's seams for the system log and allocation.
  target_compile_definitions(kqz_platform PRIVATE KQZ_CF_STANDIN=1)
  add_library(kqz_plugin_static STATIC ${_kqz_layer_objects})
  target_include_directories(kqz_plugin_static PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(kqz_plugin_static PUBLIC cfstandin)
elseif(KQZ_CF_KIND STREQUAL "prefix")
  # The same code for the unit tests on an installed CoreFoundation.
  add_library(kqz_plugin_static STATIC ${_kqz_layer_objects})
  target_include_directories(kqz_plugin_static PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(kqz_plugin_static PUBLIC kqz_cf)
endif()

add_library(CFBundleKQZ SHARED ${_kqz_layer_objects})
if(APPLE)
  # The link options shared with the cross-build (scripts/macos-cross.sh).
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/macos/link-flags.txt _kqz_macos_link REGEX "^-")
  foreach(_line IN LISTS _kqz_macos_link)
    string(REPLACE "@SOURCE_DIR@" "${PROJECT_SOURCE_DIR}" _line "${_line}")
    string(REPLACE " " "," _line "${_line}")
    target_link_options(CFBundleKQZ PRIVATE "LINKER:${_line}")
  endforeach()
  # Loaded by path; the install name is the same as the cross-build's.
  set_target_properties(CFBundleKQZ PROPERTIES INSTALL_NAME_DIR "@rpath" BUILD_WITH_INSTALL_NAME_DIR ON)
  set_target_properties(CFBundleKQZ PROPERTIES LINK_DEPENDS
                        "${PROJECT_SOURCE_DIR}/cmake/macos/exported-symbols.txt;${PROJECT_SOURCE_DIR}/cmake/macos/link-flags.txt")
else()
  target_link_libraries(CFBundleKQZ PRIVATE kqz_cf)
  target_link_options(CFBundleKQZ PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/plugin.map)
  if(NOT KQZ_SANITIZE)
    target_link_options(CFBundleKQZ PRIVATE -Wl,--no-undefined)
  endif()
  # Loaded by path; the install name is the same as the cross-build's.
  set_target_properties(CFBundleKQZ PROPERTIES INSTALL_NAME_DIR "@rpath" BUILD_WITH_INSTALL_NAME_DIR ON)
  set_target_properties(CFBundleKQZ PROPERTIES LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/plugin.map)
endif()
install(TARGETS CFBundleKQZ LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
