# SPDX-License-Identifier: MIT
# Each folder of src/ is one component and one library that compiles only
# that folder's sources and links only the components it includes; the
# allowed edges are the table in docs/architecture.md, which the include
# check of the tests holds the code to. src/ itself is on no include path: a
# target sees a component's headers only by linking it. A component's
# include root is a folder of the build tree, include/<target>/, holding one
# link per header, spelt as the code includes it (include/velnor_common/
# common/text.h -> src/common/text.h). Links per header rather than per folder, so
# that platform's root leaves out the headless desktop beneath it and the
# desktop's view of app/ can be one header alone.
function(velnor_include_root target root folder)
  set(dir ${CMAKE_BINARY_DIR}/include/${root})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir}/${folder})
  set(headers ${ARGN})
  if(NOT headers)
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src/${folder}
         ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
  endif()
  foreach(header IN LISTS headers)
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder}/${header} ${dir}/${folder}/${header} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${dir})
  else()
    target_include_directories(${target} PUBLIC ${dir})
  endif()
endfunction()

# A component's library: the sources of its folder alone (EXCLUDE names
# some to leave out), its include root, our warnings.
function(velnor_component target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXCLUDE")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  foreach(source IN LISTS arg_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/${folder}/${source})
  endforeach()
  add_library(${target} STATIC ${sources})
  velnor_include_root(${target} ${target} ${folder})
  target_compile_options(${target} PRIVATE ${VELNOR_WARNINGS})
endfunction()

# The components that stand on the platform and common alone, built alike
# on every system: the engine, the lists, the settings.
function(velnor_core_components)
  velnor_component(velnor_engine engine)
  target_link_libraries(velnor_engine PUBLIC velnor_platform velnor_common Threads::Threads)
  velnor_component(velnor_lists lists)
  target_link_libraries(velnor_lists PUBLIC velnor_platform velnor_common)
  velnor_component(velnor_settings settings)
  target_link_libraries(velnor_settings PUBLIC velnor_platform PRIVATE velnor_lists)
endfunction()
