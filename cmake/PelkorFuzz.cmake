# The fuzz build: every library instrumented for libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer; the first finding stops the run.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PELKOR_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++-14)")
endif()
set(PELKOR_FUZZ_SANITIZERS "address,undefined")
add_compile_options(-fsanitize=fuzzer-no-link,${PELKOR_FUZZ_SANITIZERS}
                    -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=${PELKOR_FUZZ_SANITIZERS})

# pelkor_add_fuzz_target(<name>)
# fuzz/<name>.cpp as the executable fuzz_<name>; its seed corpus is fuzz/corpus/<name>/. The
# linker takes from the readers' library only what the target calls.
function(pelkor_add_fuzz_target name)
    set(target fuzz_${name})
    add_executable(${target} ${name}.cpp)
    target_link_libraries(${target} PRIVATE pelkor_fuzz_readers)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endfunction()
