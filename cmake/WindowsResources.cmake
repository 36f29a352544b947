# The version information (and, for the program, the icon) built into each Windows program from
# packaging/windows/nurimoko.rc.in, with the project's version.
#
#   nurimoko_windows_resources(<target> <file description> [<icon file>])
function(nurimoko_windows_resources target description)
  set(NURIMOKO_RC_NAME ${target})
  set(NURIMOKO_RC_DESCRIPTION "${description}")
  set(NURIMOKO_RC_ICON_LINE "")
  if(ARGC GREATER 2)
    # The first icon is the one the desktop shows for the program and for its paint documents.
    set(NURIMOKO_RC_ICON_LINE "1 ICON \"${ARGV2}\"")
  endif()
  set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/nurimoko.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  if(ARGC GREATER 2)
    set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${ARGV2})
  endif()
endfunction()
