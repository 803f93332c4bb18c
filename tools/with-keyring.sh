#!/usr/bin/env bash
# Runs a command against a private system keyring, never the user's own:
#   tools/with-keyring.sh [--locked|--no-keyring|--no-bus] [--home DIR] -- COMMAND [ARGS...]
# A private D-Bus session bus from a configuration without service folders (so no
# installed service, the user's gnome-keyring included, can be started on it), and
# on it gnome-keyring-daemon with the Secret Service only, unlocked with a fixed
# password fed on stdin (it makes the login collection the first time).
#   --locked      the daemon is started without --unlock: its collection stays locked
#   --no-keyring  the bus has no keyring on it
#   --no-bus      no bus at all (the address names a socket that does not exist)
#   --home DIR    HOME and the XDG folders live in DIR and are kept (a keyring kept
#                 there is found again by the next run); by default a temporary folder
# Exits with the command's status, or 77 with the reason when a tool is missing.
set -uo pipefail

mode=keyring
home=
while (($#)); do
  case $1 in
    --locked) mode=locked ;;
    --no-keyring) mode=nokeyring ;;
    --no-bus) mode=nobus ;;
    --home) home=$2; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
  shift
done
if (($# == 0)); then
  echo "usage: $0 [--locked|--no-keyring|--no-bus] [--home DIR] -- COMMAND [ARGS...]" >&2
  exit 2
fi

need=(dbus-daemon dbus-send)
[[ $mode == keyring || $mode == locked ]] && need+=(gnome-keyring-daemon)
for tool in "${need[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (tools/debian-packages.txt lists it)" >&2
    exit 77
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/cnx-keyring.XXXXXX")
bus_pid=
keyring_pid=
cleanup() {
  [[ -n $keyring_pid ]] && kill "$keyring_pid" 2>/dev/null && wait "$keyring_pid" 2>/dev/null
  [[ -n $bus_pid ]] && kill "$bus_pid" 2>/dev/null && wait "$bus_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

if [[ -z $home ]]; then
  home=$scratch/home
fi
mkdir -p "$home"
home=$(cd "$home" && pwd)
export HOME=$home
export XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
export XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# a desktop name would make the keychain library prefer another back end
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_KEYRING_CONTROL

if [[ $mode == nobus ]]; then
  export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
  "$@"
  exit $?
fi

cat >"$scratch/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$scratch/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$scratch/bus.conf" --nofork --nopidfile --nosyslog 2>"$scratch/bus.log" &
bus_pid=$!
export DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/bus
for _ in $(seq 100); do
  [[ -S $scratch/bus ]] && break
  sleep 0.05
done
if [[ ! -S $scratch/bus ]]; then
  echo "the private session bus did not start" >&2
  exit 1
fi

if [[ $mode == keyring || $mode == locked ]]; then
  unlock=(--unlock)
  [[ $mode == locked ]] && unlock=()
  # the password on stdin unlocks (or creates) the login collection
  printf 'centinex-test' | gnome-keyring-daemon --foreground "${unlock[@]}" --components=secrets \
    >"$scratch/keyring.log" 2>&1 &
  keyring_pid=$!
  up=0
  for _ in $(seq 200); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
      string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
      up=1
      break
    fi
    sleep 0.05
  done
  if ((up == 0)); then
    echo "gnome-keyring-daemon did not come up on the private bus:" >&2
    cat "$scratch/keyring.log" >&2
    exit 1
  fi
fi

"$@"
exit $?
