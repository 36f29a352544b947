# The program as a Windows program (included by the top CMakeLists.txt for a Windows build):
# its icon and version information, the Qt plugins a static Qt needs named explicitly, Qt's own
# Japanese texts built in, the manual beside the executable, and the installer (target "installer",
# made with NSIS's makensis).
#
#   -DNURIMOKO_MANUAL_PDF=<a Linux build>/「ヌリモコ」説明書.pdf   the manual, typeset by a Linux build
#   -DNURIMOKO_QT_TRANSLATIONS=<folder with qtbase_ja.qm>          default: the build machine's Qt 6

# Icon and version information (the tools get theirs in tools/).
set(NURIMOKO_ICON_FILE ${CMAKE_SOURCE_DIR}/packaging/windows/nurimoko.ico)
nurimoko_windows_resources(nurimoko "ヌリモコ" ${NURIMOKO_ICON_FILE})

# A static Qt links only the plugins that are named: the Windows platform and its native style for
# the program, the offscreen platform for the tests (QT_QPA_PLATFORM=offscreen). Fusion and the plain
# Windows style are part of Qt Widgets.
get_target_property(nurimoko_qt_type Qt6::Core TYPE)
if(nurimoko_qt_type STREQUAL "STATIC_LIBRARY")
  qt_import_plugins(nurimoko INCLUDE Qt6::QWindowsIntegrationPlugin Qt6::QWindowsVistaStylePlugin)
endif()
function(nurimoko_windows_test_plugins target)
  get_target_property(type Qt6::Core TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    qt_import_plugins(${target} INCLUDE Qt6::QOffscreenIntegrationPlugin Qt6::QWindowsIntegrationPlugin)
  endif()
endfunction()

# Qt's own texts of the system dialogs and buttons in Japanese, built into the program: a Windows
# installation has no shared Qt translations folder.
set(NURIMOKO_QT_TRANSLATIONS /usr/share/qt6/translations CACHE PATH "Folder holding Qt's qtbase_ja.qm")
if(NOT EXISTS ${NURIMOKO_QT_TRANSLATIONS}/qtbase_ja.qm)
  message(FATAL_ERROR "qtbase_ja.qm is not in ${NURIMOKO_QT_TRANSLATIONS} (Debian: qt6-translations-l10n)")
endif()
set_source_files_properties(${NURIMOKO_QT_TRANSLATIONS}/qtbase_ja.qm PROPERTIES QT_RESOURCE_ALIAS qtbase_ja.qm)
qt_add_resources(nurimoko_ui nurimoko_translations PREFIX /translations
                 FILES ${NURIMOKO_QT_TRANSLATIONS}/qtbase_ja.qm)

# The manual, beside the executable where 説明書... looks for it.
set(NURIMOKO_MANUAL_PDF "" CACHE FILEPATH "The manual typeset by a Linux build (「ヌリモコ」説明書.pdf)")
set(manual_name "「ヌリモコ」説明書.pdf")
if(NURIMOKO_MANUAL_PDF)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${manual_name}
    COMMAND ${CMAKE_COMMAND} -E copy ${NURIMOKO_MANUAL_PDF} ${CMAKE_BINARY_DIR}/${manual_name}
    DEPENDS ${NURIMOKO_MANUAL_PDF}
    COMMENT "Copying the manual beside nurimoko.exe"
    VERBATIM)
  add_custom_target(nurimoko_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/${manual_name})
endif()

# The installer nurimoko-setup-<version>.exe. It takes the programs without their debug information: that
# stays beside the build as <program>.debug, which the stripped program names (GNU debuglink), so a
# debugger given both reads a crash of the installed program with its symbols. The licence and the
# notices get Windows line ends.
find_program(NURIMOKO_MAKENSIS makensis)
if(NURIMOKO_MAKENSIS AND NURIMOKO_MANUAL_PDF)
  set(NURIMOKO_SETUP_NAME nurimoko-setup-${PROJECT_VERSION}.exe)
  set(staged ${CMAKE_BINARY_DIR}/installer)
  set(staged_files)
  foreach(target nurimoko nurimoko-render)
    set(debug ${CMAKE_BINARY_DIR}/${target}.exe.debug)
    add_custom_command(OUTPUT ${staged}/${target}.exe ${debug}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${staged}
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug}
      COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${debug} $<TARGET_FILE:${target}>
              ${staged}/${target}.exe
      DEPENDS ${target}
      COMMENT "Taking the debug information out of ${target}.exe for the installer"
      VERBATIM)
    list(APPEND staged_files ${staged}/${target}.exe)
  endforeach()
  foreach(text "LICENSE.txt=${CMAKE_SOURCE_DIR}/LICENSE"
               "THIRD-PARTY-NOTICES.txt=${CMAKE_SOURCE_DIR}/packaging/windows/THIRD-PARTY-NOTICES.txt")
    string(REPLACE "=" ";" text "${text}")
    list(GET text 0 name)
    list(GET text 1 source)
    add_custom_command(OUTPUT ${staged}/${name}
      COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${staged}/${name} -P ${CMAKE_SOURCE_DIR}/cmake/WindowsLineEnds.cmake
      DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/WindowsLineEnds.cmake
      VERBATIM)
    list(APPEND staged_files ${staged}/${name})
  endforeach()
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/nurimoko.nsi.in ${CMAKE_BINARY_DIR}/nurimoko.nsi @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${NURIMOKO_SETUP_NAME}
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${NURIMOKO_MAKENSIS} -V2 -INPUTCHARSET UTF8
            -DPROGRAM=${staged}/nurimoko.exe -DRENDER=${staged}/nurimoko-render.exe
            -DMANUAL=${CMAKE_BINARY_DIR}/${manual_name} -DLICENSE=${staged}/LICENSE.txt
            -DNOTICES=${staged}/THIRD-PARTY-NOTICES.txt -DICON=${NURIMOKO_ICON_FILE}
            -DOUTPUT=${CMAKE_BINARY_DIR}/${NURIMOKO_SETUP_NAME} ${CMAKE_BINARY_DIR}/nurimoko.nsi
    DEPENDS ${staged_files} nurimoko_manual ${CMAKE_BINARY_DIR}/nurimoko.nsi ${NURIMOKO_ICON_FILE}
    COMMENT "Writing the installer ${NURIMOKO_SETUP_NAME}"
    VERBATIM)
  add_custom_target(installer DEPENDS ${CMAKE_BINARY_DIR}/${NURIMOKO_SETUP_NAME})
endif()
