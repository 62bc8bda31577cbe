# Sourced by the test scripts. A suite that cannot run here (no root, no mount,
# no Wine, no X server, no debootstrap...) is skipped on a developer's machine
# (exit 77); under CI=true nothing may be skipped, so it fails instead.

# skip REASON: ends the whole suite.
skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL (CI=true, nothing may be skipped): $*" >&2
    exit 1
  fi
  echo "SKIP: $*"
  exit 77
}

# skip_part REASON: one part of the suite cannot run; the caller goes on with the
# rest (under CI=true the suite fails here).
skip_part() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL (CI=true, nothing may be skipped): $*" >&2
    exit 1
  fi
  echo "SKIP $*"
}
