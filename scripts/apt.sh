# Sourced by the scripts that install packages.  apt_get runs apt-get with
# its whole output in build/logs/apt.log and shows on the terminal what it
# does, a line whenever a stage begins and at every tenth of its progress,
# apt's summary and its errors: a slow mirror shows as progress, not as a
# hang.

apt_log="$PWD/build/logs/apt.log"

# apt_progress SHOWN: reads apt-get's output mixed with its status lines
# (APT::Status-Fd), appends the output to the log and prints the progress
# and the output lines that match the regular expression SHOWN.
apt_progress() {
  local shown=$1 line stage="" tenth=-1 name
  while IFS= read -r line; do
    if [[ $line =~ ^(dl|pm)status:[^:]*(:[a-z][^:]*)?:([0-9]+)(\.[0-9]*)?:(.*)$ ]]; then
      local kind=${BASH_REMATCH[1]} percent=${BASH_REMATCH[3]} detail=${BASH_REMATCH[5]}
      if [ "$kind" != "$stage" ] || [ $((percent / 10)) -gt "$tenth" ]; then
        name=downloading
        [ "$kind" = pm ] && name=installing
        printf 'velnotra:   %-11s %3d%%  %s\n' "$name" "$percent" "$detail"
        stage=$kind tenth=$((percent / 10))
      fi
      continue
    fi
    printf '%s\n' "$line" >>"$apt_log"
    if [[ $line =~ $shown ]]; then printf 'velnotra:   %s\n' "$line"; fi
  done
}

# apt_get WHAT COMMAND ARGS...: says what it does, runs apt-get COMMAND
# ARGS without questions and returns apt-get's status; on failure the end of
# the log follows.
apt_get() {
  local what=$1 command=$2 shown='^(E|W): |^Err:|newly installed|^Need to get'
  shift
  [ "$command" = update ] && shown='^(Hit|Get|Ign|Err):|^(E|W): '
  mkdir -p "$(dirname "$apt_log")"
  echo "velnotra: $what (apt-get $*; its output goes to $apt_log)"
  local rc=0
  { DEBIAN_FRONTEND=noninteractive apt-get -q -y -o APT::Status-Fd=1 -o Dpkg::Use-Pty=0 "$@" \
    </dev/null 2>&1 | apt_progress "$shown"; } || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "velnotra: apt-get $command failed (exit $rc); the end of $apt_log:" >&2
    tail -n 15 "$apt_log" >&2
  fi
  return "$rc"
}
