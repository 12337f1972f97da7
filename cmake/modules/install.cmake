# Install and package. `cmake --install` lays the game out as a Linux package does:
# games/duskhouse; share/duskhouse/ with the source and generated assets; the desktop entry,
# hicolor icons (made from the title's house art), AppStream metadata, the manual page and
# the package's copyright and changelog. The game finds share/duskhouse beside its binary
# at run time (docs/files.md), so the same tree runs wherever it is unpacked.
# scripts/package makes the .deb (CPack) and the relocatable .tar.gz from it.
# The browser build ships as a static site (scripts/web), not as a package.
if(DH_WEB)
  return()
endif()
include(GNUInstallDirs)

set(DH_APP_ID com.duskhouse.game)
set(DH_PACKAGE_MAINTAINER "Duskhouse developers <developers@duskhouse.invalid>"
    CACHE STRING "Maintainer named in the Debian package")
# games/, as Debian keeps games (/usr/games, /usr/local/games: both on the PATH).
set(DH_INSTALL_BINDIR games CACHE STRING "Where the game's binary goes under the prefix")
set(DH_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/duskhouse)
set(DH_DIST_DIR ${CMAKE_SOURCE_DIR}/dist/linux)
set(DH_DIST_OUT ${CMAKE_BINARY_DIR}/dist)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Metadata with the version in it; the manual page and changelog gzipped as Debian wants.
configure_file(${DH_DIST_DIR}/${DH_APP_ID}.metainfo.xml ${DH_DIST_OUT}/${DH_APP_ID}.metainfo.xml @ONLY)
configure_file(${DH_DIST_DIR}/duskhouse.6 ${DH_DIST_OUT}/duskhouse.6 @ONLY)
configure_file(${DH_DIST_DIR}/changelog ${DH_DIST_OUT}/changelog @ONLY)
find_program(DH_GZIP gzip REQUIRED)
find_program(DH_RSVG_CONVERT rsvg-convert REQUIRED)
set(DH_DIST_GZ)
foreach(f duskhouse.6 changelog)
  add_custom_command(OUTPUT ${DH_DIST_OUT}/${f}.gz
    COMMAND ${DH_GZIP} -9nkf ${DH_DIST_OUT}/${f}
    DEPENDS ${DH_DIST_OUT}/${f}
    VERBATIM)
  list(APPEND DH_DIST_GZ ${DH_DIST_OUT}/${f}.gz)
endforeach()

# Icons: the title's house, cut square, in the hicolor sizes and as the scalable SVG.
file(READ ${CMAKE_SOURCE_DIR}/assets/art/ui/ui_title_house.svg DH_ICON_SVG)
string(REPLACE "width=\"1280\" height=\"720\" viewBox=\"0 0 1280 720\""
       "width=\"512\" height=\"512\" viewBox=\"640 95 520 520\"" DH_ICON_SVG "${DH_ICON_SVG}")
set(DH_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
file(GENERATE OUTPUT ${DH_ICON_DIR}/scalable/apps/${DH_APP_ID}.svg CONTENT "${DH_ICON_SVG}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/art/ui/ui_title_house.svg)
set(DH_ICONS)
foreach(size 16 22 24 32 48 64 128 256 512)
  set(png ${DH_ICON_DIR}/${size}x${size}/apps/${DH_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DH_ICON_DIR}/${size}x${size}/apps
    COMMAND ${DH_RSVG_CONVERT} --width=${size} --height=${size} --format=png --output=${png}
            ${DH_ICON_DIR}/scalable/apps/${DH_APP_ID}.svg
    DEPENDS ${DH_ICON_DIR}/scalable/apps/${DH_APP_ID}.svg
    COMMENT "Icon ${size}x${size}"
    VERBATIM)
  list(APPEND DH_ICONS ${png})
endforeach()
add_custom_target(dh_dist ALL DEPENDS ${DH_ICONS} ${DH_DIST_GZ})

function(dh_install_rules)
  install(TARGETS duskhouse RUNTIME DESTINATION ${DH_INSTALL_BINDIR})
  # What the game reads: every source folder but the art and sound sources (a new one is
  # shipped without a change here), then what the build made from those two.
  file(GLOB asset_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  foreach(dir ${asset_dirs})
    get_filename_component(name ${dir} NAME)
    if(IS_DIRECTORY ${dir} AND NOT name MATCHES "^(art|sound)$")
      install(DIRECTORY ${dir} DESTINATION ${DH_SHARE_DIR})
    endif()
  endforeach()
  install(FILES ${DH_ART_ATLASES} ${DH_ART_OUT}/atlases.txt DESTINATION ${DH_SHARE_DIR}/art)
  install(FILES ${DH_SOUND_WAVS} DESTINATION ${DH_SHARE_DIR}/sound)

  install(FILES ${DH_DIST_DIR}/${DH_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${DH_DIST_OUT}/${DH_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(DIRECTORY ${DH_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  install(FILES ${DH_DIST_OUT}/duskhouse.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${DH_DIST_DIR}/copyright ${DH_DIST_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/duskhouse)

  # The fonts, for a tree that must run without Debian's font packages (the tarball):
  # only with `cmake --install ... --component fonts`. Each lands where fonts.json looks.
  file(READ ${CMAKE_SOURCE_DIR}/assets/project/fonts.json fonts_json)
  string(JSON count LENGTH "${fonts_json}" fonts)
  math(EXPR last "${count} - 1")
  set(seen)
  foreach(i RANGE ${last})
    foreach(pair "file;systemFile" "boldFile;systemBoldFile")
      list(GET pair 0 key)
      list(GET pair 1 systemKey)
      string(JSON rel ERROR_VARIABLE missing GET "${fonts_json}" fonts ${i} ${key})
      string(JSON sys ERROR_VARIABLE missingSystem GET "${fonts_json}" fonts ${i} ${systemKey})
      if(missing OR missingSystem OR rel IN_LIST seen OR NOT EXISTS ${sys})
        continue()
      endif()
      list(APPEND seen ${rel})
      get_filename_component(relDir ${rel} DIRECTORY)
      get_filename_component(relName ${rel} NAME)
      install(FILES ${sys} DESTINATION ${DH_SHARE_DIR}/${relDir} RENAME ${relName}
              COMPONENT fonts EXCLUDE_FROM_ALL)
    endforeach()
  endforeach()
  foreach(pkg fonts-noto-cjk fonts-dejavu-core)
    if(EXISTS /usr/share/doc/${pkg}/copyright)
      install(FILES /usr/share/doc/${pkg}/copyright DESTINATION ${DH_SHARE_DIR}/fonts
              RENAME COPYING.${pkg} COMPONENT fonts EXCLUDE_FROM_ALL)
    endif()
  endforeach()

  # The Debian package (scripts/package). Its dependencies are what dpkg-shlibdeps finds
  # the binary linked against, and the font packages the fonts come from.
  set(CPACK_PACKAGE_NAME duskhouse)
  set(CPACK_PACKAGE_VENDOR "The Duskhouse developers")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "top-down horror escape game")
  set(CPACK_PACKAGE_DESCRIPTION
      "A child crosses a dark house seen from above, lit only by a flashlight\nwhose beam swings with the way the child faces. Five ghosts of a family\nhaunt the rooms, each with its own rule.")
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DH_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, fonts-dejavu-core")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_GENERATOR DEB)
  include(CPack)

  # The Windows build is packaged and played by scripts/windows.
  if(DH_BUILD_TESTS AND NOT WIN32)
    # The sanitizers keep the source files' paths for their reports: the test lets those through.
    set(sanitized 0)
    if(DH_SANITIZE OR DH_TSAN)
      set(sanitized 1)
    endif()
    add_test(NAME Install.TheInstalledGameAndThePackagePlayFromTheLogoToTheEnding
             COMMAND ${CMAKE_SOURCE_DIR}/tests/app/installed_game.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
                     ${PROJECT_VERSION} ${sanitized})
    set_tests_properties(Install.TheInstalledGameAndThePackagePlayFromTheLogoToTheEnding PROPERTIES
      ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null")
    if(TARGET dh_soundgen)
      add_test(NAME Install.AGivenToolFolderIsRunAndNoToolIsBuilt
               COMMAND ${CMAKE_SOURCE_DIR}/tests/app/host_tools.sh ${CMAKE_SOURCE_DIR} $<TARGET_FILE_DIR:dh_soundgen>
                       ${CMAKE_BINARY_DIR}/test-data/host-tools)
    endif()
  endif()
endfunction()
cmake_language(DEFER CALL dh_install_rules)
