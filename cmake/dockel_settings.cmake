# The compile settings every target of the project shares.
add_library(dockel_settings INTERFACE)
target_compile_options(dockel_settings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Werror>
  $<$<CXX_COMPILER_ID:MSVC>:/W4 /WX>)
target_compile_definitions(dockel_settings INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_KEYWORDS QT_NO_FOREACH)
if(DOCKEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "DOCKEL_FUZZ needs clang++ (libFuzzer)")
  endif()
  # Every library is instrumented for the fuzzer; only the harnesses link its main.
  target_compile_options(dockel_settings INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(dockel_settings INTERFACE -fsanitize=address,undefined)
endif()
if(DOCKEL_SANITIZE)
  target_compile_options(dockel_settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(dockel_settings INTERFACE -fsanitize=address,undefined)
endif()

# dockel_library(name SOURCES ... DEPENDS ...): one static library of the project.
function(dockel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC dockel_settings ${ARG_DEPENDS})
endfunction()
