# Precompiled headers: the Qt and standard headers most translation units parse, compiled once per
# kind of target and shared by every target of that kind (target_precompile_headers REUSE_FROM).
# svk_precompile_headers() runs at the end of the top-level CMakeLists.txt, when every target is
# known, and gives each of our targets that links Qt Core the set of its kind, so a new folder or
# test program gets it without an edit:
#
#   kind         who                                   headers
#   core         engine libraries and programs         standard library, Qt Core
#   widgets      screens (a target that links Qt Widgets)  + Qt Gui and Widgets
#   test         engine tests and their support        + GoogleTest
#   test_widgets tests of widgets and web views          + Qt Gui and Widgets, GoogleTest
#
# Each set is compiled by a donor (svk_pch_<kind>) with the project's flags and no compile definitions
# but the few its headers test, which every target of the kind also has (gcc uses a precompiled header
# only when the macros it was made with are defined alike where it is used, and refuses it, parsing the
# headers instead, when anything it depends on differs). Programs share the libraries' -fPIC sets:
# Qt's interface options end their flags with -fPIC.
#
# A target opts out with set_target_properties(<target> PROPERTIES SVK_NO_PCH ON). SVK_PCH=OFF builds
# without; clang builds (the fuzz targets) do not use them.

option(SVK_PCH "Precompile the Qt and standard headers every target uses" ON)

set(SVK_PCH_CORE
  <algorithm> <atomic> <chrono> <functional> <map> <memory> <mutex> <optional> <string> <utility>
  <variant> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument>
  <QJsonObject> <QJsonValue> <QList> <QMap> <QMutex> <QObject> <QPointer> <QSet> <QString>
  <QStringList> <QUrl> <QVariant>)
set(SVK_PCH_WIDGETS
  <QColor> <QFont> <QImage> <QPainter> <QPixmap>
  <QApplication> <QHBoxLayout> <QLabel> <QPushButton> <QVBoxLayout> <QWidget>)
# Not QTest: its headers test QT_TESTCASE_BUILDDIR, which differs from one test program to the next,
# and the module macros (QT_GUI_LIB, QT_WIDGETS_LIB, QT_NETWORK_LIB).
set(SVK_PCH_TEST <gtest/gtest.h> <QTemporaryDir>)

function(_svk_pch_donor kind)
  cmake_parse_arguments(ARG "" "" "HEADERS;DEFINES;INCLUDES_OF" ${ARGN})
  set(source "${CMAKE_BINARY_DIR}/generated/svk_pch_donor.cpp")
  if(NOT EXISTS "${source}")
    file(WRITE "${source}" "// The donor of the shared precompiled headers compiles nothing of its own.\n")
  endif()
  add_library(svk_pch_${kind} OBJECT "${source}")
  set_target_properties(svk_pch_${kind} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  foreach(imported IN LISTS ARG_INCLUDES_OF)
    target_include_directories(svk_pch_${kind} SYSTEM PRIVATE
      "$<TARGET_PROPERTY:${imported},INTERFACE_INCLUDE_DIRECTORIES>")
  endforeach()
  target_compile_definitions(svk_pch_${kind} PRIVATE ${ARG_DEFINES})
  target_precompile_headers(svk_pch_${kind} PRIVATE ${ARG_HEADERS})
endfunction()

function(svk_precompile_headers)
  if(NOT SVK_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(qt_widgets Qt6::Core Qt6::Gui Qt6::Widgets)
  _svk_pch_donor(core HEADERS ${SVK_PCH_CORE} DEFINES QT_CORE_LIB INCLUDES_OF Qt6::Core)
  _svk_pch_donor(widgets HEADERS ${SVK_PCH_CORE} ${SVK_PCH_WIDGETS}
                 DEFINES QT_CORE_LIB INCLUDES_OF ${qt_widgets})
  _svk_pch_donor(test HEADERS ${SVK_PCH_CORE} ${SVK_PCH_TEST}
                 DEFINES QT_CORE_LIB GTEST_HAS_PTHREAD=1 INCLUDES_OF Qt6::Core GTest::gtest)
  _svk_pch_donor(test_widgets HEADERS ${SVK_PCH_CORE} ${SVK_PCH_WIDGETS} ${SVK_PCH_TEST}
                 DEFINES QT_CORE_LIB GTEST_HAS_PTHREAD=1 INCLUDES_OF ${qt_widgets} GTest::gtest)

  _svk_targets_under("${PROJECT_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(opted_out ${target} SVK_NO_PCH)
    if(target MATCHES "^svk_pch_" OR opted_out
       OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    _svk_closure(${target} reached)
    if(NOT "Qt6::Core" IN_LIST reached)
      continue()
    endif()
    if("GTest::gtest" IN_LIST reached OR "GTest::gmock" IN_LIST reached)
      set(kind test)
    else()
      set(kind core)
    endif()
    if("Qt6::Widgets" IN_LIST reached)
      if(kind STREQUAL "test")
        set(kind test_widgets)
      else()
        set(kind widgets)
      endif()
    endif()
    target_precompile_headers(${target} REUSE_FROM svk_pch_${kind})
  endforeach()
endfunction()
