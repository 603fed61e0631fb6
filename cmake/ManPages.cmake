# Manual pages made from the programs' own --help texts, so that the two never
# disagree: build/man/lumidesk.1, lumidesk-batch.1, lumidesk-thumbnailer.1, and
# the compressed copies that are installed.
set(LUMIDESK_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(LUMIDESK_HELP_TO_MAN ${CMAKE_SOURCE_DIR}/tools/manpage/help_to_man.sh)
set(LUMIDESK_MAN_PAGES)

# lumidesk_man_page(PROGRAM "one-line description" "see-also list")
function(lumidesk_man_page program summary see_also)
  if(NOT TARGET ${program})
    return()
  endif()
  set(page ${LUMIDESK_MAN_DIR}/${program}.1)
  add_custom_command(OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMIDESK_MAN_DIR}
    COMMAND $<TARGET_FILE:${program}> --help > ${page}.help
    COMMAND sh ${LUMIDESK_HELP_TO_MAN} ${program} 1 ${summary} ${see_also} < ${page}.help > ${page}
    COMMAND gzip -9 -n -c ${page} > ${page}.gz
    DEPENDS ${program} ${LUMIDESK_HELP_TO_MAN}
    COMMENT "Writing the manual page ${program}(1)"
    VERBATIM)
  set(LUMIDESK_MAN_PAGES ${LUMIDESK_MAN_PAGES} ${page}.gz PARENT_SCOPE)
endfunction()

lumidesk_man_page(lumidesk "develop raw image files of the ORVEL T-Q9 camera"
  "lumidesk-batch(1) lumidesk-thumbnailer(1)")
lumidesk_man_page(lumidesk-batch "develop raw image files without a window"
  "lumidesk(1) lumidesk-thumbnailer(1)")
lumidesk_man_page(lumidesk-thumbnailer "draw file-manager thumbnails of raw image files"
  "lumidesk(1) lumidesk-batch(1)")
add_custom_target(man_pages ALL DEPENDS ${LUMIDESK_MAN_PAGES})
install(FILES ${LUMIDESK_MAN_PAGES} DESTINATION share/man/man1)

# bash completion of lumidesk-batch (reads the options from --help).
install(FILES ${CMAKE_SOURCE_DIR}/resources/completion/lumidesk-batch
  DESTINATION share/bash-completion/completions)
