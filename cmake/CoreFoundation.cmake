# Which CoreFoundation everything links: one choice.
#   standin   our stand-in (cf/), the default off Apple systems; the only one
#             with the seams (call counts, fault injection, log capture, live
#             objects) that the tests, fuzzers and benchmarks need;
#   system    the system frameworks, the default (and the only choice) on Apple;
#   <prefix>  an installed CoreFoundation: <prefix>/include/CoreFoundation/ and
#             <prefix>/lib/libCoreFoundation.* (for example the open-source one
#             built on Linux).
# Sets KQZ_CF_KIND (standin, system or prefix) and the interface targets
# kqz_cf_headers (what the plug-in compiles against), kqz_cf (what it links
# off Apple systems) and kqz_cf_tools (what hostsim and kqz-host link: kqz_cf
# and, without the stand-in, its seam entry points made inert).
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
elseif(KQZ_COREFOUNDATION STREQUAL "system")
  if(NOT APPLE)
    message(FATAL_ERROR "KQZ_COREFOUNDATION=system: there is no system CoreFoundation here; use standin, "
                        "or the prefix of an installed CoreFoundation")
  endif()
  set(KQZ_CF_KIND system)
else()
  set(KQZ_CF_KIND prefix)
  get_filename_component(_kqz_cf_prefix "${KQZ_COREFOUNDATION}" ABSOLUTE)
  if(NOT EXISTS "${_kqz_cf_prefix}/include/CoreFoundation/CoreFoundation.h")
    message(FATAL_ERROR "KQZ_COREFOUNDATION=${KQZ_COREFOUNDATION}: no include/CoreFoundation/CoreFoundation.h there")
  endif()
  find_library(KQZ_CF_LIBRARY NAMES CoreFoundation PATHS "${_kqz_cf_prefix}/lib" NO_DEFAULT_PATH REQUIRED)
  # Its headers first; ours after them only for CoreText (which it lacks) and
  # the declarations of the stand-in's seams.
  target_include_directories(kqz_cf_headers SYSTEM INTERFACE "${_kqz_cf_prefix}/include"
                             "${PROJECT_SOURCE_DIR}/cf/include")
  # Its headers declare block-taking functions, as Apple's do: clang with
  # blocks, as on Apple systems.
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KQZ_COREFOUNDATION=${KQZ_COREFOUNDATION}: its headers need clang "
                        "(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  target_compile_options(kqz_cf_headers INTERFACE -fblocks)
  target_link_libraries(kqz_cf INTERFACE kqz_cf_headers "${KQZ_CF_LIBRARY}")
  set_target_properties(kqz_cf PROPERTIES INTERFACE_LINK_DIRECTORIES "${_kqz_cf_prefix}/lib")
  # The executables find it where it is.
  set(CMAKE_BUILD_RPATH "${_kqz_cf_prefix}/lib")
endif()
if(KQZ_CF_KIND STREQUAL "prefix")
  add_library(kqz_cf_seams_off STATIC ${PROJECT_SOURCE_DIR}/cf/seams_off/seams_off.cpp)
  target_link_libraries(kqz_cf_seams_off PRIVATE kqz_cf_headers)
  target_link_libraries(kqz_cf_tools INTERFACE kqz_cf_seams_off)
elseif(KQZ_CF_KIND STREQUAL "standin")
  target_link_libraries(kqz_cf_headers INTERFACE cfstandin_headers)
  target_link_libraries(kqz_cf INTERFACE cfstandin)
endif()
message(STATUS "CoreFoundation: ${KQZ_COREFOUNDATION}")
