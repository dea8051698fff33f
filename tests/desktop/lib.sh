# Shared by the desktop tests: sourced after `work` (the test's scratch
# folder, where every component writes its NAME.log) is set.

# Fails the test with the tail of every component's log.
die() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do
    [ -e "$log" ] || continue
    echo "--- ${log##*/}"
    tail -n 40 "$log"
  done
  exit 1
}

# wait_for SECONDS COMMAND...: true once COMMAND succeeds (run anew each
# time, its output dropped).
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
