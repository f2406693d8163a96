# Installation (`make install`, `cmake --install`) and the Debian package (`make package`).
#
# Every program of src/app and tools (an executable target named velmorandet or
# velmorandet-NAME) goes to bin/, the demo bank to share/velmorandet/VIZAZERI/ (its files
# read-only), every page of man/ to the manual's section 1, the README and the licence to the
# documentation directory. The browser finds the installed demo bank as
# <program directory>/../share/velmorandet/VIZAZERI/, so bin/ and share/ stay siblings.

# The executables named velmorandet or velmorandet-NAME defined under dir, subdirectories included.
function(velmorandet_collect_programs dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  set(found "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND target MATCHES "^velmorandet(-[a-z]+)?$")
      list(APPEND found ${target})
    endif()
  endforeach()
  foreach(subdir IN LISTS subdirs)
    velmorandet_collect_programs(${subdir} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

velmorandet_collect_programs(${PROJECT_SOURCE_DIR}/src/app app_programs)
set(tool_programs "")
if(VELMORANDET_HAVE_LIBXML2)
  velmorandet_collect_programs(${PROJECT_SOURCE_DIR}/tools tool_programs)
endif()
set(VELMORANDET_PROGRAMS ${app_programs} ${tool_programs})

# What running needs built (`make run`): the browser, the builder and the demo bank; what
# installing needs: every program and the demo bank. Neither builds tests or benchmarks.
add_custom_target(velmorandet_runnable)
add_custom_target(velmorandet_programs)
add_dependencies(velmorandet_programs ${VELMORANDET_PROGRAMS})
if(VELMORANDET_HAVE_LIBXML2)
  add_dependencies(velmorandet_runnable velmorandet velmorandet-mkbank demo_bank)
  add_dependencies(velmorandet_programs demo_bank)
else()
  add_dependencies(velmorandet_runnable velmorandet)
endif()
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
  message(WARNING "The browser looks for the demo bank in <program directory>/../share/"
                  "velmorandet/VIZAZERI/; with CMAKE_INSTALL_BINDIR=${CMAKE_INSTALL_BINDIR} and "
                  "CMAKE_INSTALL_DATADIR=${CMAKE_INSTALL_DATADIR} it will not find it there.")
endif()

install(TARGETS ${VELMORANDET_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(VELMORANDET_HAVE_LIBXML2)
  install(DIRECTORY ${VELMORANDET_DEMO_BANK} DESTINATION ${CMAKE_INSTALL_DATADIR}/velmorandet
          FILE_PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
endif()
# The manual pages, with @PROJECT_VERSION@ filled in, in <build>/man/.
file(GLOB man_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.1)
set(VELMORANDET_MAN_PAGES "")
foreach(source IN LISTS man_sources)
  get_filename_component(page ${source} NAME)
  configure_file(${source} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  list(APPEND VELMORANDET_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${page})
endforeach()
install(FILES ${VELMORANDET_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: velmorandet_VERSION_ARCH.deb, installing under /usr. Its dependencies are
# the shared libraries the programs link (ncursesw, ICU, libxml2, libcrypt, ...), found by
# dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmorandet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmorandet developers")
set(CPACK_PACKAGE_CONTACT "Velmorandet developers <velmorandet@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "text-mode browser for a personal bank of molecular-biology references")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A full-screen terminal browser of a bank of references (titles, authors, journal
references, keywords, abstracts), with dictionaries of every field, searches, a map of
the bank, reference-number files and print files. With the bank builder, a generator of
test references and a demo bank.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
include(CPack)
