# The macOS product's slices and deployment target, from cmake/macos/target.env
# (the cross-build reads the same file). Included before project() so that the
# compiler checks already build for them; -DCMAKE_OSX_ARCHITECTURES=... and
# -DCMAKE_OSX_DEPLOYMENT_TARGET=... override.
if(CMAKE_HOST_APPLE OR CMAKE_SYSTEM_NAME STREQUAL "Darwin")
  file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/macos/target.env _kqz_target_env REGEX "^KQZ_MACOS_")
  foreach(_line IN LISTS _kqz_target_env)
    if(_line MATCHES "^(KQZ_MACOS_[A-Z_]+)=\"?([^\"]*)\"?$")
      set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  string(REPLACE " " ";" KQZ_MACOS_ARCHS "${KQZ_MACOS_ARCHS}")
  set(CMAKE_OSX_ARCHITECTURES "${KQZ_MACOS_ARCHS}" CACHE STRING "Slices of the universal plug-in")
  set(CMAKE_OSX_DEPLOYMENT_TARGET "${KQZ_MACOS_DEPLOYMENT_TARGET}" CACHE STRING
      "Oldest macOS the plug-in runs on (both slices accept it)")
endif()
