# Helpers that keep every library and test suite declared the same way.

# pelkor_add_library(<name> SOURCES ... [DEPS ...])
# A static library whose headers are included as "folder/file.h" from src/.
function(pelkor_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# pelkor_add_test_suite(<area> SOURCES ... DEPS ...)
# One test executable per area; its tests are named "<area>.<Suite>.<Test>" so that
# `ctest -R <area>` runs one area alone.
function(pelkor_add_test_suite area)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    set(target ${area}_tests)
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    gtest_discover_tests(${target}
        TEST_PREFIX "${area}."
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        DISCOVERY_TIMEOUT 60)
endfunction()
