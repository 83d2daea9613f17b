# What `cmake --install` puts in place: the public headers, the shared library
# (on Windows the DLL, its import library and the .def file), a CMake package
# giving velnotra::velnotra and a relocatable velnotra.pc.  The tool installs
# itself (tools/velnotra).
include(CMakePackageConfigHelpers)

set(VELNOTRA_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/velnotra)

install(TARGETS velnotra EXPORT velnotraTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/include/velnotra.h ${PROJECT_SOURCE_DIR}/include/velnotra.hpp
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
if(WIN32)
  # For hosts that make their own import library (Delphi, MSVC's lib /def:).
  install(FILES ${PROJECT_SOURCE_DIR}/src/exports/velnotra.def
          DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
endif()

install(EXPORT velnotraTargets NAMESPACE velnotra:: FILE velnotraTargets.cmake
        DESTINATION ${VELNOTRA_CMAKE_PACKAGE_DIR} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/velnotraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/velnotraConfig.cmake
  INSTALL_DESTINATION ${VELNOTRA_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/velnotraConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/velnotraConfig.cmake
              ${PROJECT_BINARY_DIR}/package/velnotraConfigVersion.cmake
        DESTINATION ${VELNOTRA_CMAKE_PACKAGE_DIR} COMPONENT development)

# velnotra.pc finds the prefix from its own place (${pcfiledir}), so the
# installed tree works wherever it is moved.
set(VELNOTRA_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH VELNOTRA_PC_TO_PREFIX /prefix/${VELNOTRA_PC_DIR} /prefix)
string(REGEX REPLACE "/$" "" VELNOTRA_PC_TO_PREFIX "${VELNOTRA_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/velnotra.pc.in ${PROJECT_BINARY_DIR}/package/velnotra.pc
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/velnotra.pc DESTINATION ${VELNOTRA_PC_DIR}
        COMPONENT development)
