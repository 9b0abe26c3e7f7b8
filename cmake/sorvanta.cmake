# sorvanta_test(NAME SOURCES a.cpp b.cpp LIBS x y [GUI])
# One GoogleTest executable, discovered by CTest before it runs. GUI tests run offscreen.
function(sorvanta_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  # Choices the program keeps under the user's home (a chosen text program) stay in the build.
  set(props ENVIRONMENT_MODIFICATION "XDG_CONFIG_HOME=set:${CMAKE_BINARY_DIR}/test-config")
  if(T_GUI)
    list(APPEND props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  # Parameterised tests name their cases; the parameter's bytes stay out of ctest's names.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES ${props} LABELS ${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
