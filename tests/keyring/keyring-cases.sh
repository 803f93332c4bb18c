#!/usr/bin/env bash
# One case of the mail password against a real keyring: its steps, each a process
# of its own under tools/with-keyring.sh, on one program folder and one keyring
# home kept between the steps.
#   keyring-cases.sh CASE STEPS_PROGRAM WITH_KEYRING
# Exits 77 (skipped) when with-keyring.sh reports a missing tool.
set -uo pipefail
case_name=$1 steps=$2 with_keyring=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/cnx-keyring-case.XXXXXX")
trap 'rm -rf "$work"' EXIT
home=$work/home
folder=$work/program\ folder

# step MODE FUNCTION: MODE is "keyring", "locked", "no-keyring" or "no-bus"
step() {
  local mode=()
  [[ $1 != keyring ]] && mode=(--"$1")
  echo "--- $case_name: $2 ($1)"
  "$with_keyring" "${mode[@]}" --home "$home" -- \
    env CNX_KEYRING_FOLDER="$folder" QT_QPA_PLATFORM=offscreen "$steps" "$2"
  local rc=$?
  if ((rc == 77)); then exit 77; fi
  if ((rc != 0)); then
    echo "FAIL: $case_name: $2 ($1) exited with $rc" >&2
    exit 1
  fi
}

case $case_name in
  apply)
    step keyring applyStores
    step keyring restartShowsAndUntouchedKeeps
    ;;
  legacy)
    step no-bus writeLegacy
    step no-keyring legacyKeptWithoutKeyring
    step no-bus legacyKeptWithoutKeyring
    step keyring legacyMigrated
    ;;
  locked)
    step locked refusedAsksYes
    step keyring consentedMigrated
    ;;
  no-keyring)
    step no-keyring refusedAsksNo
    step no-bus refusedAsksYes
    step keyring consentedMigrated
    ;;
  *)
    echo "unknown case: $case_name" >&2
    exit 2
    ;;
esac
