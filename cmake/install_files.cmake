# Manual pages and the Debian changelog are installed compressed, as man(1)
# reads them and Debian packages must ship them; without gzip they go in as
# they are.
include(GNUInstallDirs)
find_program(EEP_GZIP gzip)

# Installs source as NAME.gz (NAME: the source's file name, or rename) into
# destination.
function(eep_install_gzipped source destination)
  get_filename_component(name ${source} NAME)
  if(ARGC GREATER 2)
    set(name ${ARGV2})
  endif()
  if(NOT EEP_GZIP)
    install(FILES ${source} DESTINATION ${destination} RENAME ${name})
    return()
  endif()
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/gzipped/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/gzipped
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    # -n leaves the name and time out, so every build makes the same file.
    COMMAND ${EEP_GZIP} -9 -n -f ${copy}
    DEPENDS ${source}
    VERBATIM)
  add_custom_target(gzip_${name} ALL DEPENDS ${copy}.gz)
  install(FILES ${copy}.gz DESTINATION ${destination})
endfunction()

function(eep_install_man_page page)
  eep_install_gzipped(${page} ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
