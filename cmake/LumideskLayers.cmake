# One static library per layer, lowest first:
#   shared <- pipeline, output <- engine <- app core (batch, shell, editing,
#   browse) <- ui (the ui/ folders; shared/ui is the dialog base and message box)
# Each library links the layers below it PRIVATE, so nothing leaks upward, and
# the build checks every #include in src/ against this order before compiling
# (cmake/CheckLayerIncludes.cmake): a file that includes a higher layer, or a
# Qt header outside a ui/ folder, fails the build.

# lumidesk_layer(<target> <source folder> [LINKS <lower targets>...])
# Adds the folder's own sources (not recursive: ui/ and cli/ are separate
# targets; a main.cpp is a program's) to the library, made on first use.
function(lumidesk_layer target folder)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  if(NOT TARGET ${target})
    add_library(${target} STATIC)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    add_dependencies(${target} layer_check)
    # The Qt-free layers also warn on narrowing conversions (Qt's own
    # int/qsizetype mix would drown the ui/ folders in them). Clang's form
    # also counts every signed/unsigned mix, which GCC's leaves out for C++.
    if(NOT folder MATCHES "/ui$")
      target_compile_options(${target} PRIVATE -Wconversion $<$<CXX_COMPILER_ID:Clang>:-Wno-sign-conversion>)
    endif()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")  # a program's entry point
  target_sources(${target} PRIVATE ${sources})
  if(ARG_LINKS)
    target_link_libraries(${target} PRIVATE ${ARG_LINKS})
  endif()
endfunction()

file(GLOB_RECURSE LUMIDESK_ALL_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.c)
set(LAYER_CHECK_STAMP ${CMAKE_BINARY_DIR}/CMakeFiles/layer_check.stamp)
add_custom_command(
  OUTPUT ${LAYER_CHECK_STAMP}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src -DSTAMP=${LAYER_CHECK_STAMP}
          -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake
  DEPENDS ${LUMIDESK_ALL_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake
  COMMENT "Checking the includes against the layer order"
  VERBATIM)
add_custom_target(layer_check DEPENDS ${LAYER_CHECK_STAMP})
