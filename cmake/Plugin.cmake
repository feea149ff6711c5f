# The plug-in: one object library, linked two ways. The shared library is the
# product (exports REALPluginMain alone); with the stand-in, the static library
# is the same code for unit tests, fuzzers and benchmarks.
file(GLOB KQZ_PLUGIN_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/frame/*.cpp
  ${PROJECT_SOURCE_DIR}/bridge/*.cpp
  ${PROJECT_SOURCE_DIR}/bundle/*.cpp
  ${PROJECT_SOURCE_DIR}/platform/*.cpp)

add_library(kqz_plugin_objects OBJECT ${KQZ_PLUGIN_SOURCES})
target_include_directories(kqz_plugin_objects PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kqz_plugin_objects PUBLIC kqz_cf_headers)
if(KQZ_CF_KIND STREQUAL "standin")
  # platform/ then uses the stand-in's seams for the system log and allocation.
  target_compile_definitions(kqz_plugin_objects PRIVATE KQZ_CF_STANDIN=1)
endif()
set_target_properties(kqz_plugin_objects PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
if(KQZ_HAVE_NO_GNU_UNIQUE)
  target_compile_options(kqz_plugin_objects PRIVATE -fno-gnu-unique)
endif()
kqz_warnings(kqz_plugin_objects)

if(KQZ_CF_KIND STREQUAL "standin")
  add_library(kqz_plugin_static STATIC $<TARGET_OBJECTS:kqz_plugin_objects>)
  target_include_directories(kqz_plugin_static PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(kqz_plugin_static PUBLIC cfstandin)
endif()

add_library(CFBundleKQZ SHARED $<TARGET_OBJECTS:kqz_plugin_objects>)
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
