# Packaging: what cpack (or the `package` target) makes from a build. From the Windows build a
# ZIP of Sequora.exe, sequora-cli.exe, the README and the license (as README.txt and
# LICENSE.txt), and an installer of the same files; from a Linux build a .deb and a .tar.gz of sequora-cli with its man page. They land in
# <build>/packages.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Sequora developers")
set(CPACK_PACKAGE_CONTACT "The Sequora developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Numbered new names for files and folders")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)

if(WIN32)
  set(CPACK_PACKAGE_NAME Sequora)
  # Beside the ZIP, an installer for the current user (makensis, from Debian's nsis): our own
  # script (cmake/nsis/NSIS.template.in) in place of cpack's, which installs for all users.
  set(CPACK_GENERATOR ZIP NSIS)
  set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/nsis)
  set(CPACK_NSIS_MUI_ICON ${SEQUORA_ICON})
  set(CPACK_NSIS_MUI_UNIICON ${SEQUORA_ICON})
  # The installer's copyright notice: the license's first line.
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE CPACK_SEQUORA_COPYRIGHT LIMIT_COUNT 1)
  # Sequora-1.0-win64-setup.exe: the installer named for what it is, beside the ZIP.
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/nsis/CPackOptions.cmake)
  install(TARGETS Sequora sequora-cli RUNTIME DESTINATION .)
  # The README and the license as texts a Windows machine opens with a double click (a .md has
  # no program there): README.txt and LICENSE.txt, made by the build (cmake/WindowsText.cmake).
  set(texts ${CMAKE_BINARY_DIR}/windows-texts)
  set(SEQUORA_WINDOWS_TEXTS ${texts}/README.txt ${texts}/LICENSE.txt)
  foreach(pair "README.md=README.txt" "LICENSE=LICENSE.txt")
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 from)
    list(GET pair 1 to)
    add_custom_command(OUTPUT ${texts}/${to}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${texts}
      COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/${from} -DOUT=${texts}/${to}
              -P ${PROJECT_SOURCE_DIR}/cmake/WindowsText.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/${from} ${PROJECT_SOURCE_DIR}/cmake/WindowsText.cmake
      COMMENT "Making ${to}")
  endforeach()
  add_custom_target(windows_texts ALL DEPENDS ${SEQUORA_WINDOWS_TEXTS})
  install(FILES ${SEQUORA_WINDOWS_TEXTS} DESTINATION .)
else()
  set(CPACK_PACKAGE_NAME sequora-cli)
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_STRIP_FILES ON)
  set(docs share/doc/sequora-cli)
  install(TARGETS sequora-cli RUNTIME DESTINATION bin)
  install(FILES ${SEQUORA_MANPAGE}.gz DESTINATION share/man/man1)
  # Shell completion, where each shell looks for the completions packages bring.
  set(completion ${PROJECT_SOURCE_DIR}/tools/completion)
  install(FILES ${completion}/sequora-cli.bash DESTINATION share/bash-completion/completions
          RENAME sequora-cli)
  install(FILES ${completion}/_sequora-cli DESTINATION share/zsh/vendor-completions)
  install(FILES ${completion}/sequora-cli.fish DESTINATION share/fish/vendor_completions.d)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${docs})
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${docs} RENAME copyright)

  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the ICU and C++ libraries it was linked with
  # The summary above is the first line; this the text under it.
  set(CPACK_PACKAGE_DESCRIPTION "sequora-cli shows the numbered new name of every file and \
folder given, sorted by name, and with --apply renames them inside their folders, never \
replacing anything.")
endif()

include(CPack)
