# SPDX-License-Identifier: MIT
# The upstream version, the project's, is what the package, the man pages
# and the changelog call the release; --version prints it before the
# program's own version, which the window title and the About box show.
foreach(target velnor_cli velnor-extractor)
  if(TARGET ${target})
    target_compile_definitions(${target} PRIVATE VELNOR_UPSTREAM_VERSION="${PROJECT_VERSION}")
  endif()
endforeach()
