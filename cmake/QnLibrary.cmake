# qn_library(name DEPENDS a b c QT Core Network)
# Builds one static library from every source file of the calling folder.
# Sources are globbed so that new files need no edit of the folder's CMakeLists.
function(qn_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;QT;EXTRA" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # Per-OS sources: files ending in _win.cpp / _unix.cpp are picked by platform.
  if(WIN32)
    list(FILTER srcs EXCLUDE REGEX "_unix\\.cpp$")
  else()
    list(FILTER srcs EXCLUDE REGEX "_win\\.cpp$")
  endif()
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  set(qtlibs)
  foreach(q ${ARG_QT})
    list(APPEND qtlibs Qt6::${q})
  endforeach()
  list(FILTER srcs INCLUDE REGEX "\\.cpp$|\\.h$")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(cpps)
    add_library(${name} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_link_libraries(${name} ${scope} ${ARG_DEPENDS} ${qtlibs} ${ARG_EXTRA})
endfunction()

# qn_test(name DEPENDS libs...) : one GoogleTest executable from the folder's *.cpp
function(qn_test name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    QN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    QN_QNSIM_PATH="$<TARGET_FILE:qnsim>"
    QN_QNCTL_PATH="$<TARGET_FILE:qnctl>")
  add_dependencies(${name} qnsim qnctl)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()
