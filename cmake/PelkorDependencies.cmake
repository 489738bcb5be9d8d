# Finds the Debian packages the project builds on (installed by scripts/install-deps.sh).
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(simdjson REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)

pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
pkg_check_modules(QRCODEGEN REQUIRED IMPORTED_TARGET qrcodegencpp)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)

# Only the ui layer and the Qt-backed platform pieces link these; the fuzz build has neither.
if(NOT PELKOR_FUZZ)
    find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network Svg Bluetooth DBus)
endif()

if(PELKOR_BUILD_TESTS)
    find_package(GTest REQUIRED)
    # The widget tests drive real mouse events through QTest (part of qt6-base-dev).
    if(NOT PELKOR_FUZZ)
        find_package(Qt6 REQUIRED COMPONENTS Test)
    endif()
endif()
if(PELKOR_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
endif()
