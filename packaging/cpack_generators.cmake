# Read by cpack for each generator: the .deb holds the install tree; the .tar.gz holds only the
# portable component, the executable at the top of its folder, where its two files go beside it.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL portable)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")
  set(CPACK_PACKAGE_FILE_NAME "schetovik-${CPACK_PACKAGE_VERSION}-portable")
endif()
