# The packages CPack makes from this build (scripts/package.sh drives it):
#
#  - Windows: one zip per architecture, velnotra-VERSION-win32.zip or
#    velnotra-VERSION-win64.zip, holding the DLL, the tool, the import
#    libraries for mingw (libvelnotra.dll.a) and for MSVC's linker
#    (velnotra.lib), the .def file, the headers, the Pascal unit, the CMake
#    package, velnotra.pc, README.md, LICENSE and CHANGELOG.md;
#  - Linux: the Debian packages, one per install component, for the prefix
#    /usr: libvelnotra0 (library: the shared library and its SONAME link),
#    libvelnotra-dev (development: headers, the .so link, pkg-config and
#    CMake files, the Pascal unit), velnotra (tool) and python3-velnotra
#    (python: the binding), each with dependencies from dpkg-shlibdeps.
#
# Included last, so that every install rule, and with it every component,
# is known.

set(VELNOTRA_SOVERSION ${PROJECT_VERSION_MAJOR})
set(VELNOTRA_DEB_library libvelnotra${VELNOTRA_SOVERSION})
set(VELNOTRA_DEB_development libvelnotra-dev)
set(VELNOTRA_DEB_tool velnotra)
set(VELNOTRA_DEB_python python3-velnotra)

# The components that have something to install; python only once the
# binding installs itself.
get_cmake_property(velnotra_components COMPONENTS)
set(VELNOTRA_PACKAGE_COMPONENTS "")
foreach(component library development tool python)
  if(component IN_LIST velnotra_components)
    list(APPEND VELNOTRA_PACKAGE_COMPONENTS ${component})
  endif()
endforeach()

if(WIN32)
  # MSVC's linker takes the import library dlltool makes from the .def file;
  # the names stay undecorated (on i686 the import symbols carry the cdecl
  # underscore, as MSVC's compiler expects).
  set(VELNOTRA_DLLTOOL ${CMAKE_DLLTOOL})
  if(NOT VELNOTRA_DLLTOOL)
    find_program(VELNOTRA_DLLTOOL NAMES ${VELNOTRA_MINGW_TRIPLE}-dlltool dlltool REQUIRED)
  endif()
  set(velnotra_msvc_lib ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/velnotra.lib)
  add_custom_command(OUTPUT ${velnotra_msvc_lib}
    COMMAND ${VELNOTRA_DLLTOOL} -d ${PROJECT_SOURCE_DIR}/src/exports/velnotra.def -l ${velnotra_msvc_lib}
            -D velnotra.dll
    DEPENDS ${PROJECT_SOURCE_DIR}/src/exports/velnotra.def
    COMMENT "Making the MSVC import library velnotra.lib")
  add_custom_target(velnotra_msvc_import_library ALL DEPENDS ${velnotra_msvc_lib})
  install(FILES ${velnotra_msvc_lib} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . COMPONENT library)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION .
          COMPONENT development)
else()
  # Every Debian package carries the licence as its copyright file.
  foreach(component IN LISTS VELNOTRA_PACKAGE_COMPONENTS)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${VELNOTRA_DEB_${component}}
            RENAME copyright COMPONENT ${component})
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${VELNOTRA_DEB_development}
          COMPONENT development)
endif()

set(CPACK_PACKAGE_NAME velnotra)
set(CPACK_PACKAGE_VENDOR "the velnotra developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_COMPONENTS_ALL ${VELNOTRA_PACKAGE_COMPONENTS})

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME velnotra-${PROJECT_VERSION}-win64)
  else()
    set(CPACK_PACKAGE_FILE_NAME velnotra-${PROJECT_VERSION}-win32)
  endif()
  # One zip of the library, development and tool components; the Python
  # binding installs into an interpreter, not into this tree.
  list(REMOVE_ITEM CPACK_COMPONENTS_ALL python)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  # Everything under one folder named as the zip.
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the velnotra developers <velnotra@invalid>")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # A shlibs file for libvelnotra0, so that packages built against the
  # library depend on it.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(library_is_this_version "${VELNOTRA_DEB_library} (= ${PROJECT_VERSION})")

  set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${VELNOTRA_DEB_library})
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
  string(JOIN " " CPACK_COMPONENT_LIBRARY_DESCRIPTION
    "The C library behind velnotra: keyed scrambling of UTF-8 text in"
    "five codec profiles, UTF-8 text utilities, checksums, integer"
    "transforms and whole-file helpers, through 29 plain C functions.")

  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${VELNOTRA_DEB_development})
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${library_is_this_version}")
  string(JOIN " " CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "The headers, the libvelnotra.so link, velnotra.pc for pkg-config,"
    "the CMake package (find_package(velnotra)) and the Pascal import"
    "unit.")

  set(CPACK_DEBIAN_TOOL_PACKAGE_NAME ${VELNOTRA_DEB_tool})
  set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
  string(JOIN " " CPACK_COMPONENT_TOOL_DESCRIPTION
    "The velnotra command: scrambles and unscrambles files and texts,"
    "reads headers, computes the checksums and transforms and runs the"
    "text utilities.")

  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME ${VELNOTRA_DEB_python})
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${library_is_this_version}, python3")
  # Python writes __pycache__ beside the module on import; these scripts
  # compile it at installation and remove it again before removal.
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/python3-velnotra.postinst
                 ${PROJECT_BINARY_DIR}/debian-python/postinst COPYONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/python3-velnotra.prerm
                 ${PROJECT_BINARY_DIR}/debian-python/prerm COPYONLY)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian-python/postinst
                                                ${PROJECT_BINARY_DIR}/debian-python/prerm)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  string(JOIN " " CPACK_COMPONENT_PYTHON_DESCRIPTION
    "The velnotra module for Python 3, on ctypes: every function of the"
    "library on bytes and str.")
endif()

include(CPack)
