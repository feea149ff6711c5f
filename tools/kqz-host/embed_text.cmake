# Writes a C++ source that holds a text file as one string, returned by a
# function: cmake -DINPUT=notes.md -DOUTPUT=x.cpp -DFUNCTION=kqzhost::Name -P embed_text.cmake
file(READ "${INPUT}" text)
set(delimiter "KQZ_TEXT")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds )${delimiter}\", which ends the string literal")
endif()
string(REGEX REPLACE "::[^:]*$" "" namespace "${FUNCTION}")
string(REGEX REPLACE "^.*::" "" name "${FUNCTION}")
file(WRITE "${OUTPUT}.new"
  "// Written at build time from ${INPUT}; edit that file.\n"
  "namespace ${namespace} {\n"
  "const char *${name}() {\n"
  "  return R\"${delimiter}(${text})${delimiter}\";\n"
  "}\n"
  "}  // namespace ${namespace}\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
