# One helper declares every library of the source tree and every test folder,
# so that the build graph mirrors the layout: src/<folder> is one library,
# tests/<folder> its tests.

set(KX_WARNINGS -Wall -Wextra -Wno-unused-parameter)
option(KX_UNITY "Unity build of the libraries" ON)
# A unity build compiles a folder's .cpp files as included files, and GCC then
# warns about every class derived from one in an anonymous namespace.
if(KX_UNITY)
  list(APPEND KX_WARNINGS -Wno-subobject-linkage)
endif()

# kx_add_library(<target> DEPS <targets...>)
# Sources are the .cpp/.h files of the calling folder.
function(kx_add_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${_src})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  target_compile_options(${target} PRIVATE ${KX_WARNINGS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON UNITY_BUILD ${KX_UNITY} UNITY_BUILD_BATCH_SIZE 16)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/kx_pch.h)
endfunction()

# kx_add_tests(<name> DEPS <targets...>)
# Files named *_db_test.cpp touch the database: they form <name>_db, which runs
# once per backend (labels sqlite and postgresql). The other *_test.cpp files
# form <name>, label unit.
function(kx_add_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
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
      add_test(NAME ${name}_db_${_backend} COMMAND ${name}_db)
      set_tests_properties(${name}_db_${_backend} PROPERTIES LABELS ${_backend}
        ENVIRONMENT "KX_TEST_BACKEND=${_backend};QT_QPA_PLATFORM=offscreen")
    endforeach()
  endif()
endfunction()
