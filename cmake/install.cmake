# SPDX-License-Identifier: MIT
# What `cmake --install` puts on the system. The Debian packages (debian/,
# built by scripts/package) share these files out among themselves.

set(VELNOR_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)

# Man pages are installed compressed, as Debian wants them
# (gzip -n: no name or time stamp, so the package is reproducible).
find_program(GZIP gzip REQUIRED)
function(velnor_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP} -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
  set_property(GLOBAL APPEND PROPERTY VELNOR_GZIPPED ${output})
endfunction()

if(TARGET velnor-extractor)
  install(FILES ${VELNOR_PACKAGING}/velnor-extractor.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${VELNOR_PACKAGING}/example.velnor.extractor.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  velnor_gzip(${VELNOR_PACKAGING}/man/velnor-extractor.1 ${CMAKE_BINARY_DIR}/man/velnor-extractor.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/man/velnor-extractor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  # The theme's icons are drawn from the one SVG at build time.
  set(VELNOR_ICON_SVG ${CMAKE_SOURCE_DIR}/resources/velnor-extractor.svg)
  install(FILES ${VELNOR_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  find_program(RSVG_CONVERT rsvg-convert)
  if(RSVG_CONVERT)
    set(VELNOR_ICON_PNGS)
    foreach(size 48 64 128 256)
      set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/velnor-extractor.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
        COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${VELNOR_ICON_SVG}
        DEPENDS ${VELNOR_ICON_SVG} VERBATIM)
      list(APPEND VELNOR_ICON_PNGS ${png})
      install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(velnor_icons ALL DEPENDS ${VELNOR_ICON_PNGS})
  else()
    message(WARNING "rsvg-convert not found (librsvg2-bin): only the SVG icon is installed")
  endif()
endif()

if(TARGET velnor-cli)
  velnor_gzip(${VELNOR_PACKAGING}/man/velnor-cli.1 ${CMAKE_BINARY_DIR}/man/velnor-cli.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/man/velnor-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${VELNOR_PACKAGING}/completions/velnor-cli.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME velnor-cli)
  install(FILES ${VELNOR_PACKAGING}/completions/_velnor-cli
          DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
  install(FILES ${VELNOR_PACKAGING}/completions/velnor-cli.fish
          DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
get_property(VELNOR_GZIPPED GLOBAL PROPERTY VELNOR_GZIPPED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man)
add_custom_target(velnor_compressed ALL DEPENDS ${VELNOR_GZIPPED})
