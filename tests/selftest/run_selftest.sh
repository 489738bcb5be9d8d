#!/usr/bin/env bash
# Runs pelkor-studio with self-test arguments as an outside runner would and checks what it
# leaves in the output folder and on standard output.
#   run_selftest.sh <program> <fonts.conf> <screen.json> [checks...] -- <arguments...>
# Checks:
#   --status N           the exit status (default 0)
#   --no-output-folder   no "-PELKOROutputDir" is added to the arguments
#   --needs-font PATH    without this font file or folder the run is skipped (status 77)
#   --passed FILE TOTAL  FILE's last line reads "TOTAL/TOTAL …" ("any": all lines passed)
#   --stdout-passed TOTAL  standard output has a summary "TOTAL/TOTAL …"
#   --lines FILE N       FILE has exactly N lines, each beginning "PASS ", and no final line feed
#   --png NAME           NAME.png is a PNG picture in the output folder
#   --stdout TEXT        a line of standard output begins with TEXT
#   --terminate-after FILE  for a test that never ends by itself: once FILE is in the output
#                        folder and every --stdout TEXT is printed, the program gets SIGTERM;
#                        it must still be running then
set -u
app=$1 fonts=$2 screen=$3
shift 3
checks=()
while [[ $# -gt 0 && $1 != "--" ]]; do
  checks+=("$1")
  shift
done
shift  # the "--"

for ((i = 0; i < ${#checks[@]}; i++)); do
  if [[ ${checks[$i]} == --needs-font && ! -e ${checks[$((i + 1))]} ]]; then
    echo "SKIPPED: ${checks[$((i + 1))]} is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/out" "$work/tmp"
# HOME and the temporary folder start empty: the program must leave them so.
out="$work/out"
if [[ " ${checks[*]} " != *" --no-output-folder "* ]]; then
  set -- "$@" -PELKOROutputDir "$out"
fi
terminate_after= waits=()
for ((i = 0; i < ${#checks[@]}; i++)); do
  case ${checks[$i]} in
    --terminate-after) terminate_after=${checks[$((i + 1))]} ;;
    --stdout) waits+=("${checks[$((i + 1))]}") ;;
  esac
done

# Whether the program has left everything it must before it is ended.
finished() {
  [[ -f $out/$terminate_after ]] || return 1
  local text
  for text in "${waits[@]}"; do
    grep -q "^$text" "$work/stdout" || return 1
  done
}

export HOME="$work/home" TMPDIR="$work/tmp" FONTCONFIG_FILE="$fonts" \
  QT_QPA_PLATFORM="offscreen:configfile=$screen"
if [[ -z $terminate_after ]]; then
  timeout 110 "$app" "$@" > "$work/stdout" 2> "$work/stderr"
  status=$?
else
  "$app" "$@" > "$work/stdout" 2> "$work/stderr" &
  pid=$!
  for ((tick = 0; tick < 1100; tick++)); do
    finished && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  # An exit rule would end the program within moments of its report.
  sleep 0.5
  ended_by_itself=
  if ! kill -0 "$pid" 2> /dev/null; then
    ended_by_itself=1
  elif finished; then
    kill -TERM "$pid"
  else
    kill -KILL "$pid" 2> /dev/null
  fi
  wait "$pid"
  status=$?
fi

fail() {
  echo "FAILED: $*"
  echo "--- standard output"; cat "$work/stdout"
  echo "--- standard error"; cat "$work/stderr"
  echo "--- output folder"; ls -la "$out"
  exit 1
}

expected_status=0
i=0
while [[ $i -lt ${#checks[@]} ]]; do
  case ${checks[$i]} in
    --status) expected_status=${checks[$((i + 1))]}; i=$((i + 2)) ;;
    --no-output-folder) i=$((i + 1)) ;;
    --terminate-after)
      [[ -z $ended_by_itself ]] || fail "the program ended before it was terminated"
      [[ -f $out/${checks[$((i + 1))]} ]] || fail "no ${checks[$((i + 1))]} before the end"
      i=$((i + 2)) ;;
    --needs-font) i=$((i + 2)) ;;
    --passed)
      file="$out/${checks[$((i + 1))]}" total=${checks[$((i + 2))]}
      [[ -f $file ]] || fail "no report ${checks[$((i + 1))]}"
      last=$(tail -n 1 "$file")
      if [[ $total == any && $last =~ ^([0-9]+)/([0-9]+)\  ]]; then
        total=${BASH_REMATCH[2]}
      fi
      [[ $last == "$total/$total "* ]] || fail "${checks[$((i + 1))]} ends with '$last'"
      i=$((i + 3)) ;;
    --stdout-passed)
      total=${checks[$((i + 1))]}
      grep -q "^$total/$total " "$work/stdout" || fail "no summary $total/$total on standard output"
      i=$((i + 2)) ;;
    --lines)
      file="$out/${checks[$((i + 1))]}" n=${checks[$((i + 2))]}
      [[ -f $file ]] || fail "no report ${checks[$((i + 1))]}"
      [[ $(grep -c '^PASS ' "$file") -eq $n ]] || fail "not $n PASS lines"
      [[ $(grep -c '' "$file") -eq $n ]] || fail "not $n lines"
      [[ -z $(tail -c 1 "$file") ]] && fail "a final line feed"
      i=$((i + 3)) ;;
    --png)
      file="$out/${checks[$((i + 1))]}.png"
      [[ -f $file ]] || fail "no picture ${checks[$((i + 1))]}.png"
      [[ $(head -c 8 "$file" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
        fail "${checks[$((i + 1))]}.png is not a PNG"
      i=$((i + 2)) ;;
    --stdout)
      grep -q "^${checks[$((i + 1))]}" "$work/stdout" || fail "no line '${checks[$((i + 1))]}'"
      i=$((i + 2)) ;;
    *) fail "unknown check ${checks[$i]}" ;;
  esac
done
[[ $status -eq $expected_status ]] || fail "exit status $status, expected $expected_status"
[[ -z $(ls -A "$work/home") ]] || fail "HOME holds $(ls -A "$work/home")"
[[ -z $(ls -A "$work/tmp") ]] || fail "the temporary folder holds $(ls -A "$work/tmp")"
echo "passed: $*"
