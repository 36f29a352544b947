# The program as a Windows program (included by the top CMakeLists.txt for a Windows build):
# its icon and version information, the Qt plugins a static Qt needs named explicitly, Qt's own
# Japanese texts built in, the manual beside the executable, and the installer (target "installer",
# made with NSIS's makensis).
#
#   -DNURIMOKO_MANUAL_PDF=<a Linux build>/「ヌリモコ」説明書.pdf   the manual, typeset by a Linux build
#   -DNURIMOKO_QT_TRANSLATIONS=<folder with qtbase_ja.qm>          default: the build machine's Qt 6

# Icon and version information.
set(NURIMOKO_ICON_FILE ${CMAKE_SOURCE_DIR}/packaging/windows/nurimoko.ico)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/nurimoko.rc.in ${CMAKE_BINARY_DIR}/nurimoko.rc @ONLY)
target_sources(nurimoko PRIVATE ${CMAKE_BINARY_DIR}/nurimoko.rc)
set_property(SOURCE ${CMAKE_BINARY_DIR}/nurimoko.rc APPEND PROPERTY OBJECT_DEPENDS ${NURIMOKO_ICON_FILE})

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

# The installer nurimoko-setup-<version>.exe.
find_program(NURIMOKO_MAKENSIS makensis)
if(NURIMOKO_MAKENSIS AND NURIMOKO_MANUAL_PDF)
  set(NURIMOKO_SETUP_NAME nurimoko-setup-${PROJECT_VERSION}.exe)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/nurimoko.nsi.in ${CMAKE_BINARY_DIR}/nurimoko.nsi @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${NURIMOKO_SETUP_NAME}
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${NURIMOKO_MAKENSIS} -V2 -INPUTCHARSET UTF8
            -DPROGRAM=$<TARGET_FILE:nurimoko> -DRENDER=$<TARGET_FILE:nurimoko-render>
            -DMANUAL=${CMAKE_BINARY_DIR}/${manual_name} -DICON=${NURIMOKO_ICON_FILE}
            -DOUTPUT=${CMAKE_BINARY_DIR}/${NURIMOKO_SETUP_NAME} ${CMAKE_BINARY_DIR}/nurimoko.nsi
    DEPENDS nurimoko nurimoko-render nurimoko_manual ${CMAKE_BINARY_DIR}/nurimoko.nsi ${NURIMOKO_ICON_FILE}
    COMMENT "Writing the installer ${NURIMOKO_SETUP_NAME}"
    VERBATIM)
  add_custom_target(installer DEPENDS ${CMAKE_BINARY_DIR}/${NURIMOKO_SETUP_NAME})
endif()
