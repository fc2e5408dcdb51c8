# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack before it installs: names the package's maintainer, and writes the changelog
# trailer with that name, since a package has no maintainer before someone builds it.
if("${CPACK_DEBIAN_PACKAGE_MAINTAINER}" STREQUAL "" AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "$ENV{DEBEMAIL}")
  if(NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  endif()
endif()
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<>@]+@[^<>]+>$")
  message(FATAL_ERROR "kswrite: the package needs its maintainer, as \"Name <address>\": set "
                      "DEBFULLNAME and DEBEMAIL, or configure with -DKS_PACKAGE_MAINTAINER=...")
endif()
set(CPACK_PACKAGE_CONTACT "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
set(PROJECT_VERSION "${CPACK_KS_VERSION}")
set(KS_CHANGELOG_DATE "${CPACK_KS_CHANGELOG_DATE}")
set(KS_PACKAGE_MAINTAINER "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
get_filename_component(ks_changelog_dir "${CPACK_KS_CHANGELOG_GZ}" DIRECTORY)
configure_file("${CPACK_KS_CHANGELOG_IN}" "${ks_changelog_dir}/changelog" @ONLY)
execute_process(COMMAND gzip -9nf -k changelog WORKING_DIRECTORY "${ks_changelog_dir}"
                COMMAND_ERROR_IS_FATAL ANY)
