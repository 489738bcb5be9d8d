#!/usr/bin/env bash
# Builds and runs the tests under a sanitizer (gcc, -O1 -g):
#   scripts/sanitize.sh asan   AddressSanitizer + UndefinedBehaviorSanitizer with leak checks,
#                              every test (build/asan)
#   scripts/sanitize.sh tsan   ThreadSanitizer over the tests of the areas without Qt drawing
#                              (model, gcode, geometry, app, desktop and phone models, link,
#                              device, job, platform, image, i18n, library, import), the Qt
#                              platform layer (main executor, Bluetooth central, keep-awake
#                              holds) and the canvas's band threads (build/tsan)
# Any report fails the run. Warnings stay warnings here: the instrumented code makes gcc see
# false "maybe uninitialized" in the standard headers; the normal build keeps them errors.
# Not part of scripts/test.sh: both builds take long.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-}
jobs=${SANITIZE_JOBS:-$(nproc)}
supp="$root/scripts/sanitizers"

case "$kind" in
  asan)
    flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    targets=(all)
    filter=()
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:strict_init_order=1"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    ;;
  tsan)
    flags="-fsanitize=thread -fno-omit-frame-pointer"
    targets=(model_tests gcode_tests geometry_tests app_tests desktop_model_tests
             phone_model_tests link_tests device_tests job_tests platform_tests platform_qt_tests
             image_tests i18n_tests library_tests import_tests desktop_tests)
    # Qt is not built with the sanitizer: what its event loop, D-Bus thread and widgets hand
    # between threads reads as races by the thousand. Of the desktop suite only the band
    # threads' test runs, drawing shared and repeated paths on every band many times over.
    filter=(-R '^((model|gcode|geometry|app|desktop_model|phone_model|link|device|job|platform|platform_qt|image|i18n|library|import)\.|desktop\.CanvasBandsTest\.(RepeatedAndShared|ABandThread))')
    # A test that starts a process of its own goes on after the fork.
    export TSAN_OPTIONS="suppressions=$supp/tsan.supp:second_deadlock_stack=1:exitcode=66:die_after_fork=0"
    ;;
  *)
    echo "usage: scripts/sanitize.sh asan|tsan" >&2
    exit 2
    ;;
esac

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
build="$root/build/$kind"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELKOR_WERROR=OFF \
  -DPELKOR_BUILD_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
if [ "$kind" = asan ]; then
  # fontconfig 2.14 leaks the pattern of a <rejectfont><pattern> rule (the system's
  # conf.d/70-no-bitmaps.conf) while it reads its configuration. The suites run under the
  # system's configuration without such rules: the same fonts, and a leak inside fontconfig,
  # of a pattern or font set of ours, is reported. Suites with their own font set keep it.
  includes=""
  for conf in /etc/fonts/conf.d/*.conf; do
    if grep -q "<rejectfont>" "$conf" && grep -q "<pattern>" "$conf"; then
      continue
    fi
    includes+="<include ignore_missing=\"yes\">$conf</include>"
  done
  sed "s|<include ignore_missing=\"yes\">conf.d</include>|$includes|" /etc/fonts/fonts.conf \
    >"$build/fonts.conf"
  export FONTCONFIG_FILE="$build/fonts.conf"
fi
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 600 "${filter[@]}")
