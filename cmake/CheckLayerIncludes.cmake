# Checks every #include "folder/file.h" under SOURCE_DIR against the layer
# order and fails when a file includes a higher layer (or a sibling it must
# not know), or when code outside a ui/ folder includes Qt. Writes STAMP when
# everything is in order. Run with cmake -P.
#
# Layers, lowest first (a layer includes only layers below it and itself):
#   shared                      the records and helpers every subsystem shares
#   pipeline, output            the development stages; the file writers
#   engine                      the engine interface and development runs
#   batch, shell, editing, browse   the application core (no Qt)
#   */cli                       the programs without a window (batch/cli the
#                               headless program, browse/cli the thumbnailer)
#   */ui                        the desktop program (Qt); shared/ui, the dialog
#                               base and message box, sees only shared

cmake_minimum_required(VERSION 3.25)

function(folder_key path out)
  string(REGEX MATCH "^[^/]+" top "${path}")
  if(path MATCHES "^[^/]+/(ui|cli)/")
    set(${out} "${top}/${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "${top}" PARENT_SCOPE)
  endif()
endfunction()

set(app_core batch shell editing browse)
set(allowed_shared shared)
set(allowed_pipeline shared pipeline)
set(allowed_output shared output)
set(allowed_engine shared pipeline output engine)
set(allowed_app ${allowed_engine} ${app_core})
set(allowed_shared_ui shared shared/ui)
set(allowed_ui ${allowed_app} shared/ui batch/ui shell/ui editing/ui browse/ui)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.c)
set(errors "")
foreach(file ${files})
  folder_key("${file}" key)
  if(key STREQUAL "shared/ui")
    set(allowed ${allowed_shared_ui})
  elseif(key MATCHES "/ui$")
    set(allowed ${allowed_ui})
  elseif(key MATCHES "/cli$")
    set(allowed ${allowed_app} ${key})
  elseif(key IN_LIST app_core)
    set(allowed ${allowed_app})
  elseif(DEFINED allowed_${key})
    set(allowed ${allowed_${key}})
  else()
    string(APPEND errors "  src/${file}: the folder ${key} has no place in the layer order\n")
    continue()
  endif()
  set(qt_allowed FALSE)
  if(key MATCHES "/ui$")
    set(qt_allowed TRUE)
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    if(line MATCHES "include[ \t]*\"([^\"]+)\"")
      set(included "${CMAKE_MATCH_1}")
      if(NOT included MATCHES "/")
        continue()
      endif()
      folder_key("${included}" target_key)
      if(NOT target_key IN_LIST allowed)
        string(APPEND errors "  src/${file} includes \"${included}\": ${key} may include only ${allowed}\n")
      endif()
    elseif(line MATCHES "include[ \t]*<(Q[A-Za-z]*)[/>]" AND NOT qt_allowed)
      string(APPEND errors "  src/${file} includes <${CMAKE_MATCH_1}>: only ui/ folders use Qt\n")
    endif()
  endforeach()
endforeach()

if(errors)
  string(REPLACE ";" ", " errors "${errors}")
  message(FATAL_ERROR "Includes against the layer order (shared <- pipeline, output <- engine <- "
                      "batch, shell, editing, browse <- ui):\n${errors}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
