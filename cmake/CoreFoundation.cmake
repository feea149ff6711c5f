# Which CoreFoundation everything links: one choice.
#   standin   our stand-in (cf/), the default off Apple systems; the only one
#             with the seams (call counts, fault injection, log capture, live
#             objects) that the tests, fuzzers and benchmarks need;
#   system    the system frameworks, the default (and the only choice) on Apple;
#   <prefix>  an installed CoreFoundation: <prefix>/include/CoreFoundation/ and
#             <prefix>/lib/libCoreFoundation.* (for example the open-source one
#             built on Linux).
# Sets KQZ_CF_KIND (standin, system or prefix) and the interface targets
# kqz_cf_headers (what the plug-in compiles against), kqz_cf (what it and the
# tools link) and kqz_cf_tools (what hostsim and kqz-host link: kqz_cf and,
# without the stand-in, its seam entry points made inert).
if(APPLE)
  set(_kqz_cf_default system)
else()
  set(_kqz_cf_default standin)
endif()
set(KQZ_COREFOUNDATION ${_kqz_cf_default} CACHE STRING
    "CoreFoundation to build against: standin, system, or the prefix of an installed one")

add_library(kqz_cf_headers INTERFACE)
add_library(kqz_cf INTERFACE)
add_library(kqz_cf_tools INTERFACE)
target_link_libraries(kqz_cf_tools INTERFACE kqz_cf)

if(KQZ_COREFOUNDATION STREQUAL "standin")
  if(APPLE)
    message(FATAL_ERROR "KQZ_COREFOUNDATION=standin: the stand-in is for Linux; on Apple systems the plug-in "
                        "builds against the system frameworks (KQZ_COREFOUNDATION=system)")
  endif()
  set(KQZ_CF_KIND standin)
  target_link_libraries(kqz_cf_headers INTERFACE cfstandin_headers)
  target_link_libraries(kqz_cf INTERFACE cfstandin)
  message(STATUS "CoreFoundation: the stand-in")
  return()
endif()

if(KQZ_COREFOUNDATION STREQUAL "system")
  if(NOT APPLE)
    message(FATAL_ERROR "KQZ_COREFOUNDATION=system: there is no system CoreFoundation here; use standin, "
                        "or the prefix of an installed CoreFoundation")
  endif()
  set(KQZ_CF_KIND system)
  target_link_libraries(kqz_cf INTERFACE "-framework CoreFoundation")
else()
  set(KQZ_CF_KIND prefix)
  get_filename_component(_kqz_cf_prefix "${KQZ_COREFOUNDATION}" ABSOLUTE)
  if(NOT EXISTS "${_kqz_cf_prefix}/include/CoreFoundation/CoreFoundation.h")
    message(FATAL_ERROR "KQZ_COREFOUNDATION=${KQZ_COREFOUNDATION}: no include/CoreFoundation/CoreFoundation.h there")
  endif()
  find_library(KQZ_CF_LIBRARY NAMES CoreFoundation PATHS "${_kqz_cf_prefix}/lib" NO_DEFAULT_PATH REQUIRED)
  # Its headers declare block-taking functions, as Apple's do: clang with
  # blocks, as on Apple systems.
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KQZ_COREFOUNDATION=${KQZ_COREFOUNDATION}: its headers need clang "
                        "(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  target_include_directories(kqz_cf_headers SYSTEM INTERFACE "${_kqz_cf_prefix}/include")
  target_compile_options(kqz_cf_headers INTERFACE -fblocks)
  target_link_libraries(kqz_cf INTERFACE kqz_cf_headers "${KQZ_CF_LIBRARY}")
  # The executables find it where it is, built or installed.
  set(CMAKE_BUILD_RPATH "${_kqz_cf_prefix}/lib")
  set(KQZ_CF_INSTALL_RPATH "${_kqz_cf_prefix}/lib")
endif()

# What of ours another CoreFoundation lacks, copied apart from the stand-in's
# own CoreFoundation headers (which must not shadow the real ones): CoreText
# off Apple systems, and the declarations of the seams that hostsim and
# kqz-host call.
set(_kqz_cf_extra ${PROJECT_BINARY_DIR}/kqz_cf_include)
file(REMOVE_RECURSE ${_kqz_cf_extra})
file(COPY ${PROJECT_SOURCE_DIR}/cf/include/CFStandIn DESTINATION ${_kqz_cf_extra})
if(NOT APPLE)
  file(COPY ${PROJECT_SOURCE_DIR}/cf/include/CoreText DESTINATION ${_kqz_cf_extra})
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cf/include/CFStandIn/Platform.h
             ${PROJECT_SOURCE_DIR}/cf/include/CFStandIn/Testing.h ${PROJECT_SOURCE_DIR}/cf/include/CFStandIn/CFOwned.h
             ${PROJECT_SOURCE_DIR}/cf/include/CoreText/CoreText.h)
target_include_directories(kqz_cf_headers INTERFACE ${_kqz_cf_extra})

add_library(kqz_cf_seams_off STATIC ${PROJECT_SOURCE_DIR}/cf/seams_off/seams_off.cpp)
target_link_libraries(kqz_cf_seams_off PRIVATE kqz_cf_headers)
target_link_libraries(kqz_cf_tools INTERFACE kqz_cf_headers kqz_cf_seams_off)
message(STATUS "CoreFoundation: ${KQZ_COREFOUNDATION}")
