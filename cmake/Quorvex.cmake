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

# qv_test(name SOURCES ... LIBS ...): one GoogleTest binary. Tests whose suite or
# suite name contains "Server" need the Firebird server and carry the label `server`.
function(qv_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/test_env.cpp)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/cmake/test_env.cpp PROPERTIES
    COMPILE_DEFINITIONS "QV_SOURCE_DIR_DEFAULT=\"${PROJECT_SOURCE_DIR}\";QV_BINARY_DIR_DEFAULT=\"${PROJECT_BINARY_DIR}\""
    SKIP_PRECOMPILE_HEADERS ON)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock)
  # qvdesk's fixtures bring their own main (a GUI application); others take gtest's.
  if(NOT "qv_testsupport" IN_LIST A_LIBS)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_options(${name} PRIVATE -Wall -Wno-unused-parameter)
  qv_use_pch(${name})
  gtest_discover_tests(${name} TEST_FILTER "-*Server*.*"
    PROPERTIES TIMEOUT 300
    DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
  gtest_discover_tests(${name} TEST_FILTER "*Server*.*" TEST_SUFFIX ".server"
    PROPERTIES LABELS server TIMEOUT 300
    DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
endfunction()

# qv_bench(name SOURCES ... LIBS ...): one Google Benchmark binary, run by `make bench`.
function(qv_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  qv_use_pch(${name})
  set_property(GLOBAL APPEND PROPERTY QV_BENCHMARKS ${name})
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
