# Shared build helpers: every library and test binary goes through these so that
# precompiled headers, warnings and test registration stay the same everywhere.
include(GoogleTest)

set(QV_PCH_HEADERS
  <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QDateTime>
  <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <QtCore/QDebug> <QtCore/QObject>
  <QtSql/QSqlDatabase> <QtSql/QSqlQuery> <QtSql/QSqlError> <QtSql/QSqlRecord>
  <memory> <vector> <string> <functional> <optional> <cstdint>)
set(QV_PCH_WIDGET_HEADERS <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QLineEdit>
  <QtWidgets/QPushButton> <QtWidgets/QLabel> <QtWidgets/QComboBox> <QtWidgets/QCheckBox>)

# Shared precompiled header targets: plain C++ and Qt Core, with Qt SQL, and with widgets.
set(QV_PCH_CORE_HEADERS
  <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QDateTime>
  <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <QtCore/QDebug> <QtCore/QObject>
  <memory> <vector> <string> <functional> <optional> <cstdint>)
add_library(qv_pch_core STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_dummy.cpp)
target_link_libraries(qv_pch_core PUBLIC Qt6::Core)
target_precompile_headers(qv_pch_core PRIVATE ${QV_PCH_CORE_HEADERS})
add_library(qv_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_dummy.cpp)
target_link_libraries(qv_pch PUBLIC Qt6::Core Qt6::Sql)
target_precompile_headers(qv_pch PRIVATE ${QV_PCH_HEADERS})
add_library(qv_pch_widgets STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_dummy.cpp)
target_link_libraries(qv_pch_widgets PUBLIC Qt6::Core Qt6::Widgets)
target_precompile_headers(qv_pch_widgets PRIVATE ${QV_PCH_CORE_HEADERS} ${QV_PCH_WIDGET_HEADERS})

# Qt Test without the folder defines its package adds: they name the clone's
# folders, so no other clone could take those objects from the compiler cache.
add_library(qv_qttest INTERFACE)
target_link_libraries(qv_qttest INTERFACE $<LINK_ONLY:Qt6::Test>)
target_include_directories(qv_qttest INTERFACE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(qv_qttest INTERFACE QT_TESTLIB_LIB)

function(qv_use_pch target)
  get_target_property(_libs ${target} LINK_LIBRARIES)
  if(_libs MATCHES "Qt6::Widgets")
    target_precompile_headers(${target} REUSE_FROM qv_pch_widgets)
  elseif(NOT _libs MATCHES "Qt6::Sql|qv_")
    target_precompile_headers(${target} REUSE_FROM qv_pch_core)
  else()
    target_precompile_headers(${target} REUSE_FROM qv_pch)
  endif()
endfunction()

# qv_library(name SOURCES ... LIBS ...): a static library of one folder.
function(qv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  qv_use_pch(${name})
endfunction()

# qv_unit(unit LIBS ... UI_LIBS ...): the two libraries of a unit under backend/unidades.
# qv_<unit> takes every source of the unit's folders except the windows (frm_* files
# and ui/ folders) and must not link Qt Widgets; qv_<unit>_ui takes the windows and
# links qv_<unit>. Every unit includes from backend/unidades ("core/db/Query.h").
function(qv_unit unit)
  cmake_parse_arguments(A "" "" "LIBS;UI_LIBS" ${ARGN})
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(_svc "")
  set(_ui "")
  foreach(_f ${_all})
    file(RELATIVE_PATH _rel ${CMAKE_CURRENT_SOURCE_DIR} ${_f})
    get_filename_component(_name ${_f} NAME)
    if(_name MATCHES "^frm_" OR _rel MATCHES "(^|/)ui/")
      list(APPEND _ui ${_f})
    else()
      list(APPEND _svc ${_f})
    endif()
  endforeach()
  set(_root ${PROJECT_SOURCE_DIR}/backend/unidades)
  set(_svc_cpp ${_svc})
  list(FILTER _svc_cpp INCLUDE REGEX "\\.cpp$")
  if(_svc_cpp)
    qv_library(qv_${unit} SOURCES ${_svc} LIBS ${A_LIBS})
    target_include_directories(qv_${unit} PUBLIC ${_root})
  else()
    add_library(qv_${unit} INTERFACE)
    target_include_directories(qv_${unit} INTERFACE ${_root})
    target_link_libraries(qv_${unit} INTERFACE ${A_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QV_SERVICE_LIBRARIES qv_${unit})
  if(_ui)
    qv_library(qv_${unit}_ui SOURCES ${_ui} LIBS qv_${unit} Qt6::Widgets ${A_UI_LIBS})
    target_include_directories(qv_${unit}_ui PUBLIC ${_root})
    # Window sources share most of their headers: compiled a few at a time
    # they cost a fraction of the build.
    set_target_properties(qv_${unit}_ui PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# Fails the configure step when a service library (or a test binary marked as one)
# reaches Qt Widgets through any of its links: services talk to the user through
# the UI port only.
function(_qv_links_widgets target out visited)
  set(_seen ${${visited}})
  if(target IN_LIST _seen)
    set(${out} FALSE PARENT_SCOPE)
    return()
  endif()
  list(APPEND _seen ${target})
  set(${visited} ${_seen} PARENT_SCOPE)
  if(target STREQUAL "Qt6::Widgets" OR target STREQUAL "Qt::Widgets" OR target STREQUAL "Qt6::PrintSupport")
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  if(NOT TARGET ${target})
    set(${out} FALSE PARENT_SCOPE)
    return()
  endif()
  get_target_property(_type ${target} TYPE)
  get_target_property(_aliased ${target} ALIASED_TARGET)
  if(_aliased)
    _qv_links_widgets(${_aliased} _r _seen)
    set(${visited} ${_seen} PARENT_SCOPE)
    set(${out} ${_r} PARENT_SCOPE)
    return()
  endif()
  set(_links "")
  if(NOT _type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(_l ${target} LINK_LIBRARIES)
    if(_l)
      list(APPEND _links ${_l})
    endif()
  endif()
  get_target_property(_il ${target} INTERFACE_LINK_LIBRARIES)
  if(_il)
    list(APPEND _links ${_il})
  endif()
  foreach(_dep ${_links})
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _dep "${_dep}")
    if(_dep MATCHES "^\\$<")
      continue()
    endif()
    _qv_links_widgets(${_dep} _r _seen)
    if(_r)
      set(${visited} ${_seen} PARENT_SCOPE)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${visited} ${_seen} PARENT_SCOPE)
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(qv_check_service_libraries)
  get_property(_libs GLOBAL PROPERTY QV_SERVICE_LIBRARIES)
  foreach(_t ${_libs})
    set(_visited "")
    _qv_links_widgets(${_t} _bad _visited)
    if(_bad)
      message(FATAL_ERROR "${_t} links Qt Widgets; windows belong in its _ui library")
    endif()
  endforeach()
endfunction()

# qv_test(name SOURCES ... LIBS ... [TIMEOUT s]): one GoogleTest binary. Tests whose suite or
# suite name contains "Server" need the Firebird server and carry the label `server`.
function(qv_test name)
  cmake_parse_arguments(A "SERVICES" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/test_env.cpp)
  # A test binary of services proves they run without widgets.
  if(A_SERVICES)
    set_property(GLOBAL APPEND PROPERTY QV_SERVICE_LIBRARIES ${name})
  endif()
  set_source_files_properties(${PROJECT_SOURCE_DIR}/cmake/test_env.cpp PROPERTIES
    COMPILE_DEFINITIONS "QV_SOURCE_DIR_DEFAULT=\"${PROJECT_SOURCE_DIR}\";QV_BINARY_DIR_DEFAULT=\"${PROJECT_BINARY_DIR}\""
    SKIP_PRECOMPILE_HEADERS ON)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock)
  # qvdesk's fixtures bring their own main (a GUI application, with or without
  # widgets); others take gtest's.
  if("qv_testsupport_ui" IN_LIST A_LIBS)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/test_main_ui.cpp)
  elseif("qv_testsupport" IN_LIST A_LIBS)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_options(${name} PRIVATE -Wall -Wno-unused-parameter)
  qv_use_pch(${name})
  # ENV: variables of the test's environment under CTest (a generated test's fixed seed and budget).
  set(_env)
  if(A_ENV)
    set(_env ENVIRONMENT "${A_ENV}")
  endif()
  gtest_discover_tests(${name} TEST_FILTER "-*Server*.*"
    PROPERTIES TIMEOUT ${A_TIMEOUT} ${_env}
    DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
  gtest_discover_tests(${name} TEST_FILTER "*Server*.*" TEST_SUFFIX ".server"
    PROPERTIES LABELS server TIMEOUT ${A_TIMEOUT} ${_env}
    DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
endfunction()

# qv_bench(name SOURCES ... LIBS ... [LABELS ...]): one Google Benchmark binary, run
# in full by `make bench`. Its smoke run (once, on small data) is a test, so a
# benchmark that no longer runs fails `make test`; it times nothing.
function(qv_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench/core)
  qv_use_pch(${name})
  set_property(GLOBAL APPEND PROPERTY QV_BENCHMARKS ${name})
  add_test(NAME smoke.${name} COMMAND ${name})
  set_tests_properties(smoke.${name} PROPERTIES
    ENVIRONMENT "QV_BENCH_SMOKE=1;QT_QPA_PLATFORM=offscreen;QV_BENCH_TEMPLATE=${PROJECT_BINARY_DIR}/test-template"
    LABELS "bench_smoke;${A_LABELS}" TIMEOUT 120)
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt.
function(qv_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_c ${_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_c} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_c}/CMakeLists.txt)
      add_subdirectory(${_c})
    endif()
  endforeach()
endfunction()
