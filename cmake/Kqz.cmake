# Project-wide compile settings: warnings, sanitizers.
include(CheckCXXCompilerFlag)

function(kqz_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

if(KQZ_SANITIZE)
  add_compile_options(-fsanitize=${KQZ_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${KQZ_SANITIZE})
  # A host calls registered functions through pointers of its own generic
  # types, as a real host does; clang's function-type check would flag that.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND KQZ_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize=function)
  endif()
endif()

# No static of the plug-in may be merged across loaded copies (GCC only).
check_cxx_compiler_flag(-fno-gnu-unique KQZ_HAVE_NO_GNU_UNIQUE)
