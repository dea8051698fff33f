# Sourced by shell tests: velto_require PROGRAM PACKAGE skips the test (exit
# 77, the tests' SKIP_RETURN_CODE) when PROGRAM is missing, and fails it when
# VELTO_REQUIRE_ALL is set, as in CI, where a missing package must never let
# a suite pass without running.
velto_skip_status=77

velto_missing() {
  if [ -n "${VELTO_REQUIRE_ALL:-}" ] && [ "${VELTO_REQUIRE_ALL}" != 0 ]; then
    echo "missing: $1 (VELTO_REQUIRE_ALL is set)"
    exit 1
  fi
  echo "skipped, missing: $1"
  exit "$velto_skip_status"
}

velto_require() {
  command -v "$1" >/dev/null 2>&1 || velto_missing "$1 (Debian package $2)"
}
