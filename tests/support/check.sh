# shellcheck shell=bash
# Shared by the shell tests: a scratch folder removed at the end, failures counted with their
# reason, and the exit status they give. Source it after the usage check.
scratch=$(mktemp -d)
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Ends the test: status 1 after any failure, else the line that says what held.
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "ok: $*"
}
