# Every dependency comes from Debian's packages (scripts/setup installs them).
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Svg Test
             WebEngineCore WebEngineWidgets QuickWidgets Positioning Multimedia LinguistTools)
find_package(Qt6Keychain REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(SQLiteCpp REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# The X connection, for windows that must be drawn from their first frame (platform/ui).
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
# The X server's test input (the display tests press keys and click as a keyboard and a mouse do).
pkg_check_modules(XCB_XTEST REQUIRED IMPORTED_TARGET xcb-xtest)
find_package(benchmark QUIET)

qt_standard_project_setup()
