# The compile settings every target of the project shares.
include(CheckPIESupported)

# Position-independent executables, so that the hardened programs load at a
# random address; the static libraries are built to match.
check_pie_supported(OUTPUT_VARIABLE _dockel_pie_output LANGUAGES CXX)
if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
  message(FATAL_ERROR "The compiler cannot link position-independent executables:\n${_dockel_pie_output}")
endif()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_library(dockel_settings INTERFACE)
target_compile_options(dockel_settings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast
    -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual -Wconversion>
  $<$<CXX_COMPILER_ID:MSVC>:/W4>)
# Warnings stop the build only where asked (CI and scripts/test.sh): a newer
# compiler's new warnings must not break a user's build.
if(DOCKEL_WERROR)
  target_compile_options(dockel_settings INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Werror> $<$<CXX_COMPILER_ID:MSVC>:/WX>)
endif()
target_compile_definitions(dockel_settings INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_DISABLE_DEPRECATED_BEFORE=0x060400
  QT_NO_KEYWORDS QT_NO_FOREACH)

# Hardening: stack protection everywhere, checked buffer calls where the
# optimiser can see the sizes (it needs -O), and a read-only relocation table
# bound at start-up.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(dockel_settings INTERFACE -fstack-protector-strong)
  if(NOT DOCKEL_SANITIZE AND NOT DOCKEL_FUZZ)
    target_compile_definitions(dockel_settings INTERFACE
      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  endif()
  target_link_options(dockel_settings INTERFACE LINKER:-z,relro,-z,now)
endif()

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

# dockel_subdirectories(dir ...): adds the folders named, in order. A folder
# beside them with a CMakeLists.txt of its own that is not named stops the
# configure, so that no folder of tests or benchmarks is left out unnoticed.
function(dockel_subdirectories)
  file(GLOB lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list ${lists})
    get_filename_component(dir ${list} DIRECTORY)
    if(NOT dir IN_LIST ARGN)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir} is not built: "
        "name it in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
  endforeach()
  foreach(dir ${ARGN})
    add_subdirectory(${dir})
  endforeach()
endfunction()
