# Read by cpack as it makes the package: a package must name its maintainer.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
  message(FATAL_ERROR "The Debian package needs a maintainer: configure with "
    "-DVELMORIN_MAINTAINER=\"Name <address>\", or set VELMORIN_MAINTAINER, or DEBFULLNAME and "
    "DEBEMAIL, or git's user.name and user.email")
endif()
