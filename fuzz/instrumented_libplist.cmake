# libplist built from its own source with the build's instrumentation, so that
# the fuzzers see coverage (and sanitizer checks) inside the parser. Included
# by cf/ when KQZ_FUZZ_LIBPLIST_SOURCE names an unpacked libplist 2.2 source
# tree (scripts/fuzz.sh fetches Debian's with apt-get source); the target
# plist_instrumented then takes the system library's place.
set(src ${KQZ_FUZZ_LIBPLIST_SOURCE})
if(NOT EXISTS ${src}/src/xplist.c OR NOT EXISTS ${src}/libcnary/node.c)
  message(FATAL_ERROR "KQZ_FUZZ_LIBPLIST_SOURCE=${src} is not a libplist source tree")
endif()
add_library(plist_instrumented STATIC
  ${src}/src/base64.c ${src}/src/bytearray.c ${src}/src/hashtable.c ${src}/src/ptrarray.c
  ${src}/src/time64.c ${src}/src/xplist.c ${src}/src/bplist.c ${src}/src/plist.c
  ${src}/libcnary/node.c ${src}/libcnary/node_list.c)
target_include_directories(plist_instrumented PUBLIC ${src}/include
  PRIVATE ${src}/src ${src}/libcnary/include)
# What the library's configure script finds on glibc.
target_compile_definitions(plist_instrumented PRIVATE _GNU_SOURCE HAVE_STRPTIME HAVE_TIMEGM HAVE_GMTIME_R
  HAVE_LOCALTIME_R HAVE_MEMMEM HAVE_TM_TM_GMTOFF HAVE_TM_TM_ZONE HAVE_FVISIBILITY __LITTLE_ENDIAN__=1)
# Edge coverage without comparison tracing: libplist compares every binary
# node with each node above it, and tracing those compares took a fifth of a
# run; the stand-in's own checks in front of it still trace theirs.
target_compile_options(plist_instrumented PRIVATE -w -fno-sanitize-coverage=trace-cmp)
set_target_properties(plist_instrumented PROPERTIES POSITION_INDEPENDENT_CODE ON C_VISIBILITY_PRESET hidden)
