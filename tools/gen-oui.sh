#!/bin/sh
# Writes the MAC prefix list data/sdat/lm.pxs from the IEEE registry of MAC
# address blocks (MA-L, 24-bit prefixes) as Debian's ieee-data package ships it.
#
# Usage: gen-oui.sh [OUI_TXT [OUTPUT]]
#   OUI_TXT  default /usr/share/ieee-data/oui.txt
#   OUTPUT   default standard output
#
# Every "(hex)" entry of the registry gives one line:
#   six upper-case hexadecimal digits, one blank, the organisation's name
#   00000C Cisco Systems, Inc
# Lines are ordered by prefix; a prefix the registry lists twice keeps both
# entries in registry order. The names are copied byte for byte (the registry
# is UTF-8), with their surrounding blanks removed and a tab inside one turned
# into a blank; an entry without a name is left out. Lines end with LF.
set -eu

input=${1:-/usr/share/ieee-data/oui.txt}
output=${2:-}

if [ ! -r "$input" ]; then
    echo "gen-oui.sh: cannot read $input (Debian package ieee-data)" >&2
    exit 1
fi

generate() {
    LC_ALL=C awk '
        {
            sub(/\r$/, "")
            if ($0 !~ /^[0-9A-Fa-f][0-9A-Fa-f]-[0-9A-Fa-f][0-9A-Fa-f]-[0-9A-Fa-f][0-9A-Fa-f][ \t]+\(hex\)/)
                next
            prefix = toupper(substr($0, 1, 2) substr($0, 4, 2) substr($0, 7, 2))
            name = $0
            sub(/^[^)]*\)/, "", name)
            gsub(/\t/, " ", name)
            sub(/^ +/, "", name)
            sub(/ +$/, "", name)
            if (name == "")
                next
            print prefix " " name
        }' "$1" | LC_ALL=C sort -s -k1,1
}

if [ -z "$output" ]; then
    generate "$input"
    exit 0
fi

dir=$(dirname "$output")
mkdir -p "$dir"
tmp=$(mktemp "$dir/.lm.pxs.XXXXXX")
trap 'rm -f "$tmp"' EXIT
generate "$input" >"$tmp"
if [ ! -s "$tmp" ]; then
    echo "gen-oui.sh: no entries found in $input" >&2
    exit 1
fi
chmod 644 "$tmp"
mv -f "$tmp" "$output"
trap - EXIT
