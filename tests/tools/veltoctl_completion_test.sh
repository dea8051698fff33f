#!/usr/bin/env bash
# veltoctl's bash completion, run by bash-completion itself: each case types
# a command line and compares what completion offers.
#   veltoctl_completion_test.sh CASE VELTOCTL COMPLETION_FILE SOURCE_DIR
set -u
case_name=$1 veltoctl=$2 completion=$3 source_dir=$4
. "$source_dir/tests/support/require.sh"
[ -r /usr/share/bash-completion/bash_completion ] || velto_missing "bash_completion (Debian package bash-completion)"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home
PATH="$(dirname "$veltoctl"):$PATH"
# bash-completion's own start-up reads no user files here.
export BASH_COMPLETION_USER_DIR=$home/none
. /usr/share/bash-completion/bash_completion
. "$completion"

fail() { echo "FAIL: $*"; exit 1; }

# complete LINE: COMPREPLY for the line typed so far (cursor at its end).
complete_line() {
  COMP_LINE=$1
  COMP_POINT=${#1}
  read -ra COMP_WORDS <<<"$1"
  [[ $1 == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _veltoctl veltoctl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
  local got
  got=$(complete_line "$1")
  [ "$got" = "$2" ] || fail "'$1' offers '$got', not '$2'"
}

# Offers every word of $2 (others may come with them).
expect_some() {
  local got word
  got=" $(complete_line "$1") "
  for word in $2; do
    [[ $got == *" $word "* ]] || fail "'$1' offers '$got', without '$word'"
  done
}

case $case_name in
  commands) expect "veltoctl " "--help --json --version join networks scan set status watch" ;;
  command_prefix) expect "veltoctl st" "status" ;;
  set_settings) expect "veltoctl set " "--help --json auth mdc power-save radio" ;;
  set_values) expect "veltoctl set power-save " "cam fast max" ;;
  networks_commands) expect_some "veltoctl networks " "list show add edit remove move" ;;
  join_options) expect_some "veltoctl join Harbour --" "--key --text --passphrase --index --adhoc --channel --json" ;;
  key_index) expect "veltoctl join Harbour --index " "0 1 2 3" ;;
  key_value) expect "veltoctl join Harbour --key " "" ;;
  network_names)
    "$veltoctl" networks add Harbour >/dev/null || fail "networks add"
    "$veltoctl" networks add "Old Pier" --key 0a1b2c3d4e >/dev/null || fail "networks add"
    expect "veltoctl networks show " 'Harbour Old\ Pier'
    expect "veltoctl join O" 'Old\ Pier'
    expect "veltoctl networks move H" "Harbour"
    # The new name of `add` is the user's to type.
    expect "veltoctl networks add H" ""
    ;;
  *) fail "no case $case_name" ;;
esac
echo "ok"
