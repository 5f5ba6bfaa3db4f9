# Shared compile settings and the one helper that registers a test.

function(kelvora_target_defaults target)
  # g++ 12 reports false "maybe uninitialized" warnings on std::optional<QString>
  # at -O2 and above; every other warning stays an error.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-maybe-uninitialized)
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
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/qtprinters.h)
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

# kelvora_library(<name> <dirs...> LIBS <libs...>)
# A static library of every .cpp in the given folders of this directory, so a
# new unit is picked up without touching the build files.
function(kelvora_library name)
  cmake_parse_arguments(L "" "" "DIRS;LIBS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS L_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  foreach(ex IN LISTS L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${ex}$")
  endforeach()
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(NOT cpp)
    # Nothing built here yet: an interface library keeps the links valid.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  kelvora_target_defaults(${name})
endfunction()

# kelvora_test_folder(LIBS <libs...> [WIDGET])
# One test program per tests/<subsystem>/test_*.cpp, named after the file.
function(kelvora_test_folder)
  cmake_parse_arguments(F "WIDGET" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(src IN LISTS tests)
    get_filename_component(name ${src} NAME_WE)
    if(F_WIDGET)
      kelvora_add_test(${name} SOURCES ${src} LIBS ${F_LIBS} WIDGET)
    else()
      kelvora_add_test(${name} SOURCES ${src} LIBS ${F_LIBS})
    endif()
  endforeach()
endfunction()
