# Shared compile settings and the one helper that registers a test.

function(kelvora_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(KELVORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
endfunction()

# kelvora_add_test(<name> SOURCES <files...> LIBS <libs...> [WIDGET])
# Builds one GoogleTest program and registers its tests with CTest. WIDGET
# programs get a QApplication and run on the offscreen platform; the others get
# a QCoreApplication.
function(kelvora_add_test name)
  cmake_parse_arguments(T "WIDGET" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  kelvora_target_defaults(${name})
  if(T_WIDGET)
    target_link_libraries(${name} PRIVATE ${T_LIBS} kelvora_testmain_widgets)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} kelvora_testmain_core)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endfunction()
