# One helper declares every library of the source tree and every test folder,
# so that the build graph mirrors the layout: src/<folder> is one library,
# tests/<folder> its tests. A business area is two libraries: <area> (Qt Core
# only) and <area>_ui in <area>/ui (its windows).

set(KX_WARNINGS -Wall -Wextra -Wno-unused-parameter)
option(KX_UNITY "Unity build of the libraries" ON)
# A unity build compiles a folder's .cpp files as included files, and GCC then
# warns about every class derived from one in an anonymous namespace.
if(KX_UNITY)
  list(APPEND KX_WARNINGS -Wno-subobject-linkage)
endif()

# The precompiled header (cmake/kx_pch.h: Qt Core and standard headers) is
# built once, by kx_pch, and reused by every library, not built once per
# library: the libraries are unity-built, so each compiles only a few large
# files, and a header of its own cost a library more than it saved. The
# window libraries define Qt's Gui and Widgets macros besides, which the
# header does not use; -Winvalid-pch would say so if settings ever made the
# shared header unusable.
list(APPEND KX_WARNINGS -Winvalid-pch)
# A header is precompiled for a set of macros: the keyring's flags give one
# library -pthread (which defines _REENTRANT), so every file is compiled
# with it, as the threaded program it is.
add_compile_options(-pthread)
add_library(kx_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/kx_pch.cpp)
target_include_directories(kx_pch PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(kx_pch PUBLIC Qt6::Core)
target_compile_options(kx_pch PRIVATE ${KX_WARNINGS})
target_precompile_headers(kx_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/kx_pch.h)

# kx_add_library(<target> [CORE] DEPS <targets...> [PRIVATE_DEPS <targets...>] [EXCLUDE <files...>])
# Sources are the .cpp/.h files of the calling folder (not of its subfolders),
# less the EXCLUDEd ones. Every include names its folder from the one include
# root src/ ("masters/dmEmpresa.h"). A CORE library is one that must build
# and be tested without a display: the test kx_core_libraries fails when it
# links Qt Gui or Widgets, directly or through another library.
function(kx_add_library target)
  cmake_parse_arguments(ARG "CORE" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(_x IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_x})
  endforeach()
  add_library(${target} STATIC ${_src})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  target_compile_options(${target} PRIVATE ${KX_WARNINGS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON UNITY_BUILD ${KX_UNITY} UNITY_BUILD_BATCH_SIZE 16)
  target_precompile_headers(${target} REUSE_FROM kx_pch)
  if(ARG_CORE)
    set_property(GLOBAL APPEND PROPERTY KX_CORE_LIBRARIES ${target})
  endif()
  kx_record_includes(${target} LIBRARY ${PROJECT_SOURCE_DIR}/src ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
endfunction()

# kx_record_includes(<target> LIBRARY|TESTS <include root> <declared targets...>)
# Records the target's folder for the include check (kx_add_include_check):
# the files of the folder may include the headers of the target itself, of
# the targets it declares and of those they stand on. A LIBRARY's folder is
# known from its include root, so that an include names its library
# ("masters/ui/qzGN001.h": masters_ui); a TESTS folder is included by none.
function(kx_record_includes target kind root)
  set_property(GLOBAL APPEND PROPERTY KX_INCLUDE_TARGETS ${target})
  set_property(GLOBAL PROPERTY KX_INCLUDE_${target}_KIND ${kind})
  set_property(GLOBAL PROPERTY KX_INCLUDE_${target}_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL PROPERTY KX_INCLUDE_${target}_ROOT ${root})
  set_property(GLOBAL PROPERTY KX_INCLUDE_${target}_DEPS ${ARGN})
endfunction()

# The libraries a target links, directly or through others (generator
# expressions reduced to the target they name).
function(kx_link_closure target out)
  set(_seen "")
  set(_todo ${target})
  while(_todo)
    list(POP_FRONT _todo _t)
    if(NOT TARGET ${_t} OR _t IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_t})
    get_target_property(_imported ${_t} IMPORTED)
    get_target_property(_type ${_t} TYPE)
    set(_links "")
    if(NOT _imported AND NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_links ${_t} LINK_LIBRARIES)
    endif()
    get_target_property(_iface ${_t} INTERFACE_LINK_LIBRARIES)
    foreach(_l IN LISTS _links _iface)
      if(_l MATCHES "NOTFOUND$")
        continue()
      endif()
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _l "${_l}")
      string(REGEX REPLACE "^\\$<[^:]*:(.*)>$" "\\1" _l "${_l}")
      if(TARGET ${_l})
        list(APPEND _todo ${_l})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_ITEM _seen ${target})
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

# Writes, for every CORE library, the libraries it links into
# core-libraries.txt, and adds the test that reads it. Called once, after
# every folder is declared.
function(kx_add_core_library_check)
  get_property(_core GLOBAL PROPERTY KX_CORE_LIBRARIES)
  set(_text "")
  foreach(_t IN LISTS _core)
    kx_link_closure(${_t} _closure)
    string(REPLACE ";" " " _closure "${_closure}")
    string(APPEND _text "${_t}: ${_closure}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/core-libraries.txt "${_text}")
  add_test(NAME kx_core_libraries
    COMMAND ${CMAKE_COMMAND} -DLINKS=${PROJECT_BINARY_DIR}/core-libraries.txt
            -P ${PROJECT_SOURCE_DIR}/cmake/KxCheckCoreLibraries.cmake)
  set_tests_properties(kx_core_libraries PROPERTIES LABELS unit)
endfunction()

# Writes library-includes.txt, one line per recorded folder
# "<target>|<kind>|<folder>|<include root>|<targets it may include>", and
# adds the test kx_library_includes that reads it: it fails when a file
# includes a header of a library its target does not declare. Called once,
# after every folder is declared.
function(kx_add_include_check)
  get_property(_targets GLOBAL PROPERTY KX_INCLUDE_TARGETS)
  set(_text "")
  foreach(_t IN LISTS _targets)
    get_property(_kind GLOBAL PROPERTY KX_INCLUDE_${_t}_KIND)
    get_property(_dir GLOBAL PROPERTY KX_INCLUDE_${_t}_DIR)
    get_property(_root GLOBAL PROPERTY KX_INCLUDE_${_t}_ROOT)
    get_property(_deps GLOBAL PROPERTY KX_INCLUDE_${_t}_DEPS)
    set(_allowed ${_t})
    foreach(_d IN LISTS _deps)
      if(NOT _d IN_LIST _targets)
        continue()
      endif()
      kx_link_closure(${_d} _closure)
      list(APPEND _allowed ${_d} ${_closure})
    endforeach()
    list(REMOVE_DUPLICATES _allowed)
    string(REPLACE ";" "," _allowed "${_allowed}")
    string(APPEND _text "${_t}|${_kind}|${_dir}|${_root}|${_allowed}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/library-includes.txt "${_text}")
  add_test(NAME kx_library_includes
    COMMAND ${CMAKE_COMMAND} -DMAP=${PROJECT_BINARY_DIR}/library-includes.txt
            -P ${PROJECT_SOURCE_DIR}/cmake/KxCheckIncludes.cmake)
  set_tests_properties(kx_library_includes PROPERTIES LABELS unit)
endfunction()

# kx_add_tests(<name> DEPS <targets...>)
# Files named *_db_test.cpp touch the database: they form <name>_db, which runs
# once per backend (labels sqlite and postgresql). The other *_test.cpp files
# form <name>, label unit.
# A database test program that runs longer than this (seconds) is stopped
# and reported with what it printed, rather than holding up the whole run:
# the longest takes about five minutes on a two-core machine.
set(KX_DB_TEST_TIMEOUT 900 CACHE STRING "Seconds a database test program may run")
function(kx_add_tests name)
  cmake_parse_arguments(ARG "" "SHARDS" "DEPS" ${ARGN})
  # SHARDS n: the database tests run as n CTest entries per backend, each
  # a share of the program's tests (GoogleTest's sharding), so that a long
  # program does not hold up a parallel run on its own.
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  kx_record_includes(${name} TESTS ${PROJECT_SOURCE_DIR}/tests ${ARG_DEPS} kx_testsupport)
  file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB _db CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_db_test.cpp)
  set(_unit ${_all})
  if(_db)
    list(REMOVE_ITEM _unit ${_db})
  endif()
  if(_unit)
    add_executable(${name} ${_unit})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} kx_testsupport GTest::gtest)
    target_compile_options(${name} PRIVATE ${KX_WARNINGS})
    # Test programs are not unity-built: every test file keeps its own
    # helpers and fixtures in an anonymous namespace, and those names clash
    # once the files are compiled together. The precompiled header keeps
    # them quick all the same.
    set_target_properties(${name} PROPERTIES AUTOMOC ON UNITY_BUILD OFF)
    target_precompile_headers(${name} REUSE_FROM kx_testsupport)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS unit
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  if(_db)
    add_executable(${name}_db ${_db})
    target_link_libraries(${name}_db PRIVATE ${ARG_DEPS} kx_testsupport GTest::gtest)
    target_compile_options(${name}_db PRIVATE ${KX_WARNINGS})
    set_target_properties(${name}_db PROPERTIES AUTOMOC ON UNITY_BUILD OFF)
    target_precompile_headers(${name}_db REUSE_FROM kx_testsupport)
    foreach(_backend sqlite postgresql)
      if(ARG_SHARDS EQUAL 1)
        add_test(NAME ${name}_db_${_backend} COMMAND ${name}_db)
        set_tests_properties(${name}_db_${_backend} PROPERTIES LABELS ${_backend} TIMEOUT ${KX_DB_TEST_TIMEOUT}
          ENVIRONMENT "KX_TEST_BACKEND=${_backend};QT_QPA_PLATFORM=offscreen")
      else()
        math(EXPR _last "${ARG_SHARDS} - 1")
        foreach(_shard RANGE ${_last})
          math(EXPR _number "${_shard} + 1")
          add_test(NAME ${name}_db_${_backend}_${_number} COMMAND ${name}_db)
          set_tests_properties(${name}_db_${_backend}_${_number} PROPERTIES LABELS ${_backend} TIMEOUT ${KX_DB_TEST_TIMEOUT}
            ENVIRONMENT "KX_TEST_BACKEND=${_backend};QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${_shard}")
        endforeach()
      endif()
    endforeach()
  endif()
endfunction()

# kx_lazy_library(<target> <NAME> <link name> [INCLUDES <imported targets...>])
# The target loads the library ("pq" for libpq) on its first use
# (framework/data/kxLazyLibrary.h) instead of linking it: it gets the
# library's headers and compile options from the imported targets and its
# soname as the definition KX_SONAME_<NAME>, read from the file with objdump.
function(kx_lazy_library target name link)
  cmake_parse_arguments(ARG "" "" "INCLUDES" ${ARGN})
  find_library(KX_LAZY_${name}_FILE NAMES ${link} REQUIRED)
  get_filename_component(_real "${KX_LAZY_${name}_FILE}" REALPATH)
  execute_process(COMMAND objdump -p "${_real}" OUTPUT_VARIABLE _dump ERROR_QUIET RESULT_VARIABLE _rc)
  if(_rc EQUAL 0 AND _dump MATCHES "SONAME +([^ \r\n]+)")
    set(_soname "${CMAKE_MATCH_1}")
  else()
    get_filename_component(_soname "${_real}" NAME)
  endif()
  target_compile_definitions(${target} PRIVATE KX_SONAME_${name}="${_soname}")
  foreach(_t IN LISTS ARG_INCLUDES)
    target_include_directories(${target} SYSTEM PRIVATE $<TARGET_PROPERTY:${_t},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${_t},INTERFACE_COMPILE_OPTIONS>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${_t},INTERFACE_COMPILE_DEFINITIONS>)
  endforeach()
endfunction()
