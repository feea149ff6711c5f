# Project-wide compile settings: warnings as errors-free zero, sanitizers.
include(CheckCXXCompilerFlag)

function(kqz_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

if(KQZ_SANITIZE)
  string(REPLACE "," ";" _kqz_san "${KQZ_SANITIZE}")
  add_compile_options(-fsanitize=${KQZ_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${KQZ_SANITIZE})
endif()

# No static of the plug-in may be merged across loaded copies (GCC only).
check_cxx_compiler_flag(-fno-gnu-unique KQZ_HAVE_NO_GNU_UNIQUE)
