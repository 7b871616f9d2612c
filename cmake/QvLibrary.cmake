# Precompiled Qt headers: most of the build time of a Qt project is spent
# parsing the same headers again in every file.
function(qv_precompile target)
  if(NOT QV_PCH)
    return()
  endif()
  get_target_property(libs ${target} LINK_LIBRARIES)
  if("Qt6::Widgets" IN_LIST libs OR "ui" IN_LIST libs OR "qv_testsupport_ui" IN_LIST libs)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/qv_pch_widgets.h)
  else()
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/qv_pch.h)
  endif()
endfunction()

# One static library per subsystem. Sources are gathered from the listed folders,
# so adding a module is adding its .h/.cpp pair.
function(qv_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LINKS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  # Headers are listed too, so that moc sees every Q_OBJECT header added later.
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(cpp_sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${ARG_DIRS})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    qv_precompile(${name})
  else()
    # A subsystem whose first module has not landed yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_DIRS})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# One test program per subsystem: every .cpp of tests/<suite> and its subfolders.
function(qv_add_test_suite suite)
  cmake_parse_arguments(ARG "WIDGETS" "SHARDS" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${suite}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${suite} ${sources})
  # Only the window suites (WIDGETS) get the widget library and its test support.
  if(ARG_WIDGETS)
    target_link_libraries(test_${suite} PRIVATE qv_testsupport_ui ${ARG_LINKS})
  else()
    target_link_libraries(test_${suite} PRIVATE qv_testmain ${ARG_LINKS})
  endif()
  add_dependencies(test_${suite} qv_shipped)
  qv_precompile(test_${suite})
  if(QV_PCH)
    target_precompile_headers(test_${suite} PRIVATE <gtest/gtest.h>)
  endif()
  set_target_properties(test_${suite} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # A program runs many tests in one process, which is many times faster
  # under the sanitizers than a process per test; a failure prints the whole
  # GoogleTest report of that process. The long suites run as SHARDS
  # processes side by side ("ui_1of4" ...; GoogleTest deals the tests out),
  # so that none runs near its time bound on a loaded machine and the suite
  # ends sooner.
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  if(ARG_SHARDS EQUAL 1)
    add_test(NAME ${suite} COMMAND test_${suite} --gtest_brief=1)
    set_tests_properties(${suite} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 900)
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(name ${suite}_${number}of${ARG_SHARDS})
    add_test(NAME ${name} COMMAND test_${suite} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# A Google Benchmark program under bench/; built with the project, run by hand.
function(qv_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE benchmark::benchmark ${ARG_LINKS})
  set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
