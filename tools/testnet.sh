#!/usr/bin/env bash
# The test network of the net tests: Linux network namespaces, joined by veth
# pairs to a bridge that lives in a namespace of its own. Nothing is added to the
# namespace this script is started from: every interface is created directly
# inside one of the namespaces below, and only private 10.213.x.x addresses are
# used, inside them. The client namespace has no default route, so an address
# outside the test network has no route there and no packet can leave.
#
#   cnx-client  10.213.0.2    the monitoring client; ping sockets allowed for every group
#                             routes: 10.213.8.0/21 via the router, 10.213.4.0/22 via cnx-h2,
#                             unreachable 10.213.98.0/24; no route to anything else
#   cnx-router  10.213.0.1    forwards (ip_forward=1) to 10.213.8.0/24 and gives TTL-exceeded;
#               10.213.8.1    host-unreachable for 10.213.9.0/24 from an unreachable route: the
#                             kernel limits those reports to a burst of 5, then 1 a second, for
#                             each sender (net.ipv4.route.error_cost, not per namespace), so
#               10.213.10.1   host-unreachable for 10.213.10.0/24 too, from neighbours that never
#                             answer (a veth pair inside the router, one probe of 50 ms): no limit
#   cnx-far     10.213.8.10   answering host behind the router (replies with TTL 63)
#   cnx-h1      10.213.0.11   answering host
#   cnx-h2      10.213.0.12   answering host; also answers every address of 10.213.4.0/22
#                             (a local route), for passes over many addresses
#   cnx-silent  10.213.0.20   silent host (net.ipv4.icmp_echo_ignore_all=1)
#   cnx-slow    10.213.0.21   silent host plus a user-space responder that answers
#                             echo requests after CNX_SLOW_DELAY_MS (default 200) ms
#   cnx-err     10.213.0.22   silent host plus a responder that answers echo requests
#                             with ICMP parameter problem (type 12)
#   cnx-ports   10.213.0.30   the port checker's host: the responder's port listener holds the TCP
#                             ports and the UDP ports of the lists ports-tcp, ports-udp-echo (each
#                             datagram sent back) and ports-udp-silent (bound, never answering);
#                             ICMP limits lifted (icmp_ratemask=0) so that every other UDP port
#                             answers port-unreachable at once
#   10.213.0.98               black hole: the client holds a permanent neighbour entry for it
#                             with a MAC address nobody has, so nothing ever answers it
#   cnx-br      bridge "br0" joining the 10.213.0.0/24 hosts
#   cnx-dns     10.213.0.53   DNS server (dnsmasq): the names of the hosts file it is given, reverse
#                             names for them, NXDOMAIN for other private addresses; names under
#                             stall.test are sent to 10.213.0.99 and never answered
#   cnx-rt2     10.213.11.2   second router of the chain (the first is cnx-router, 10.213.0.1)
#   cnx-rt3     10.213.11.6   third router of the chain
#   cnx-target  10.213.11.10  the chain's named target: 4 hops from the client
#   cnx-lan24   10.213.11.14  behind the router; answers every address of 10.213.12.0/24 (a local
#                             route) but a few blackholed ones (/32 blackholes in its local table)
#   10.213.14.0/23            silent range: the router drops it (blackhole route), no names
#   10.213.0.99               on the client's subnet, held by nobody (ARP gets no answer)
#   10.213.99.1               no route in the client namespace (sendto: ENETUNREACH)
#   10.213.98.1               unreachable route in the client namespace (sendto: EHOSTUNREACH)
#
# Telnet: cnx-h1 runs the scripted telnet server (cnx_telnet_server, beside the responder) with a
# port per behaviour: 23 normal, 2302 garbage, 2303 IAC abuse, 2304 1 MiB without a line feed,
# 2305 close mid-line, 2306 silent, 2307 flood, 2308 demo, 2309 unasked COMPRESS2; what it
# receives goes to $STATE_DIR/telnet.log. cnx-h2 runs busybox's telnetd on port 23, whose
# login program is tests/net/telnet-login.sh (a fixed line, then cat: no login, no shell).
# The DNS server names them telnet.centinex.test and busybox.centinex.test (forward only).
#
# The client namespace resolves names through cnx-dns: /etc/netns/cnx-client/ holds its
# resolv.conf, hosts and nsswitch.conf, which 'ip netns exec' (and so 'exec') mounts over
# /etc for the command it runs; the machine's own resolver is never touched.
# The lists of what the network holds (the chain's hops with their names, the /24's
# answering and silent addresses, the client subnet's answering and silent addresses,
# the answering addresses behind the router, the silent range, every name) are written at 'up'
# to /run/cnx-testnet/lists/ and printed by 'list NAME': tests read their expected sets
# there.
#
# Usage: testnet.sh up [--responder PATH] | down | status | list [NAME] | exec COMMAND [ARGS...]
# Needs root. Without it, or when the kernel lacks something the network needs,
# it says why and exits with 77, which the tests report as skipped.
# CNX_TESTNET_PREFIX (default "cnx-") prefixes every name, so that two networks
# can exist side by side; their addresses never meet, each being closed.

set -u -o pipefail

readonly SKIP=77
readonly P=${CNX_TESTNET_PREFIX:-cnx-}
readonly STATE_DIR=/run/${P}testnet
readonly SLOW_DELAY_MS=${CNX_SLOW_DELAY_MS:-200}
readonly RESPONDER_LIFETIME=${CNX_RESPONDER_LIFETIME:-7200}

readonly NS_CLIENT=${P}client
readonly NS_BRIDGE=${P}br
readonly NS_ROUTER=${P}router
readonly NS_FAR=${P}far
# host namespaces on the bridge: name, address
readonly LAN_HOSTS=("${P}h1 10.213.0.11" "${P}h2 10.213.0.12" "${P}silent 10.213.0.20"
                    "${P}slow 10.213.0.21" "${P}err 10.213.0.22" "${P}ports 10.213.0.30")
readonly NS_DNS=${P}dns
readonly NS_RT2=${P}rt2
readonly NS_RT3=${P}rt3
readonly NS_TARGET=${P}target
readonly NS_LAN24=${P}lan24
readonly ALL_NS=("$NS_CLIENT" "$NS_ROUTER" "$NS_FAR" "${P}h1" "${P}h2" "${P}silent" "${P}slow"
                 "${P}err" "${P}ports" "$NS_DNS" "$NS_RT2" "$NS_RT3" "$NS_TARGET" "$NS_LAN24" "$NS_BRIDGE")
readonly DNS_ADDRESS=10.213.0.53
# the ports host's open ports (ascending) and the black hole
readonly PORTS_TCP="1 7 22 80 443 1024 1025 8080 31337"
readonly PORTS_UDP_ECHO="7 53 1024"
readonly PORTS_UDP_SILENT="161 514 1025"
readonly BLACK_HOLE=10.213.0.98
readonly CLIENT_ETC=/etc/netns/${NS_CLIENT}
readonly LISTS_DIR=$STATE_DIR/lists
# The route over the chain, hop by hop from the client: the address that answers
# and its name.
readonly CHAIN=("10.213.0.1 router.centinex.test" "10.213.11.2 hop2.centinex.test"
                "10.213.11.6 hop3.centinex.test" "10.213.11.10 target.centinex.test")
# The client's subnet as a range search sees it: the addresses that give no echo
# reply (the silent host, the error host, which answers with parameter problem,
# and the absent .99); every other host on it answers.
readonly LAN_SILENT=(10.213.0.20 10.213.0.22 10.213.0.99)
# Behind the router, on 10.213.8.0/24: the addresses that answer.
readonly ROUTED_ANSWERING=(10.213.8.1 10.213.8.10)
# The /24 one host answers, but for these last parts.
readonly LAN24=10.213.12
readonly LAN24_SILENT=(7 77 200)
# The silent range, dropped by the router.
readonly SILENT_RANGE=10.213.14.0/23
# The other names the DNS server gives (h1, far, the silent host and the address
# behind the router's unreachable route are named; h2, the absent .99 and the other
# hosts are not), then 1,000 names over 10.213.4.0/22 (cnx-h2 answers all of them).
readonly NAMED_HOSTS=("10.213.0.11 h1.centinex.test" "10.213.8.10 far.centinex.test"
                      "10.213.0.20 silent.centinex.test" "10.213.9.5 unreachable.centinex.test")

readonly SCRIPT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# the telnet servers and their names
readonly TELNET_HOST=10.213.0.11
readonly BUSYBOX_HOST=10.213.0.12
readonly TELNET_NAMES=("telnet.centinex.test $TELNET_HOST" "busybox.centinex.test $BUSYBOX_HOST")
readonly TELNET_PORTS=(--normal 23 --garbage 2302 --iac 2303 --mib 2304 --midline 2305 --silent 2306
                       --flood 2307 --demo 2308 --compress 2309)

say() { printf 'testnet: %s\n' "$*"; }
fail() { printf 'testnet: error: %s\n' "$*" >&2; exit 1; }
skip() { printf 'testnet: SKIP: %s\n' "$*" >&2; exit $SKIP; }

need_root() {
    [[ $(id -u) -eq 0 ]] || skip "the test network needs root (network namespaces, veth pairs, raw sockets); run the net tests as root"
    command -v ip >/dev/null || skip "the 'ip' command (iproute2) is missing"
}

ns_exists() { [[ -e /run/netns/$1 ]]; }
in_ns() { local ns=$1; shift; ip netns exec "$ns" "$@"; }
# sysctl_in NS name=value: a sysctl of that namespace, written straight into /proc/sys
sysctl_in() {
    local name=${2%%=*} value=${2#*=}
    in_ns "$1" sh -c 'printf "%s\n" "$2" >"/proc/sys/$1"' sysctl "${name//.//}" "$value"
}

# Checks, in a throw-away namespace, that the kernel gives what the network needs.
probe() {
    local ns=${P}probe
    ip netns del "$ns" 2>/dev/null
    ip netns add "$ns" 2>/dev/null || skip "cannot create a network namespace (ip netns add)"
    local reason=""
    if ! ip -n "$ns" link add probe0 type veth peer name probe1 2>/dev/null; then
        reason="veth pairs are not available"
    elif ! ip -n "$ns" link add probebr type bridge 2>/dev/null; then
        reason="bridges are not available"
    elif ! sysctl_in "$ns" net.ipv4.ping_group_range="0 2147483647" 2>/dev/null; then
        reason="net.ipv4.ping_group_range cannot be set in a namespace"
    elif ! sysctl_in "$ns" net.ipv4.icmp_echo_ignore_all=1 2>/dev/null; then
        reason="net.ipv4.icmp_echo_ignore_all cannot be set in a namespace"
    fi
    ip netns del "$ns"
    [[ -z $reason ]] || skip "$reason"
}

# A veth pair from namespace $1 (interface $2, address $3/24) to a port $4 of the bridge.
attach_to_bridge() {
    local ns=$1 ifname=$2 address=$3 port=$4
    ip -n "$NS_BRIDGE" link add "$port" type veth peer name "$ifname" netns "$ns"
    ip -n "$NS_BRIDGE" link set "$port" master br0 up
    ip -n "$ns" addr add "$address/24" dev "$ifname"
    ip -n "$ns" link set "$ifname" up
}

new_ns() {
    local ns=$1
    ip netns add "$ns"
    ip -n "$ns" link set lo up
    # only IPv4 is tested; keep IPv6 chatter out of the namespaces
    sysctl_in "$ns" net.ipv6.conf.all.disable_ipv6=1 2>/dev/null || true
    sysctl_in "$ns" net.ipv6.conf.default.disable_ipv6=1 2>/dev/null || true
}

start_responder() {
    local ns=$1 name=$2; shift 2
    local log=$STATE_DIR/$name.log
    # ip netns exec and setsid (not a group leader here) both exec: $! is the responder
    ip netns exec "$ns" setsid "$RESPONDER" --lifetime "$RESPONDER_LIFETIME" "$@" </dev/null >"$log" 2>&1 &
    echo $! >"$STATE_DIR/$name.pid"
}

responder_alive() {
    local pidfile=$STATE_DIR/$1.pid pid exe
    [[ -f $pidfile ]] || return 1
    pid=$(<"$pidfile")
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || return 1
    [[ ${exe##*/} == cnx_icmp_responder ]]
}

# True while a process runs (an ended one waiting for its parent to collect it does not).
running() {
    local stat
    stat=$(<"/proc/$1/stat") 2>/dev/null || return 1
    stat=${stat##*) }
    [[ ${stat%% *} != Z ]]
}

# Ends a process started in the test network: asks, then insists.
end_process() {
    local pid=$1
    kill "$pid" 2>/dev/null || return 0
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        running "$pid" || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
}

stop_responders() {
    local pidfile pid name
    for pidfile in "$STATE_DIR"/*.pid; do
        [[ -f $pidfile ]] || continue
        name=$(basename "$pidfile" .pid)
        [[ $name == dns ]] && continue
        pid=$(<"$pidfile")
        responder_alive "$name" && end_process "$pid"
        rm -f "$pidfile"
    done
}

stop_dns() {
    local pidfile=$STATE_DIR/dns.pid pid exe
    [[ -f $pidfile ]] || return 0
    pid=$(<"$pidfile")
    if exe=$(readlink "/proc/$pid/exe" 2>/dev/null) && [[ ${exe##*/} == dnsmasq ]]; then
        end_process "$pid"
    fi
    rm -f "$pidfile"
}

do_down() {
    [[ -d $STATE_DIR ]] && stop_dns
    [[ -d $STATE_DIR ]] && stop_telnet_servers
    [[ -d $STATE_DIR ]] && stop_responders
    # only the files this script writes, then the folder if nothing else is left in it
    rm -f "$CLIENT_ETC/resolv.conf" "$CLIENT_ETC/hosts" "$CLIENT_ETC/nsswitch.conf"
    rmdir "$CLIENT_ETC" 2>/dev/null || true
    if [[ -f $STATE_DIR/made-etc-netns ]]; then
        rmdir /etc/netns 2>/dev/null || true
    fi
    local ns pid
    for ns in "${ALL_NS[@]}" "${P}probe"; do
        ns_exists "$ns" || continue
        # whatever still runs in a namespace of the test network was started there
        # for it (a responder without its pid file, a program tried by hand)
        for pid in $(ip netns pids "$ns" 2>/dev/null); do
            end_process "$pid"
        done
        ip netns del "$ns"
    done
    rm -rf "$STATE_DIR"
    return 0
}

find_responder() {
    local candidate
    if [[ -n ${RESPONDER:-} ]]; then
        [[ -x $RESPONDER ]] || fail "responder '$RESPONDER' is not an executable file"
        return
    fi
    for candidate in "$SCRIPT_DIR"/../build*/tests/net/cnx_icmp_responder; do
        if [[ -x $candidate ]]; then
            RESPONDER=$(cd "$(dirname "$candidate")" && pwd)/cnx_icmp_responder
            return
        fi
    done
    fail "the responder tool cnx_icmp_responder was not found: build the project, or give --responder PATH"
}

# A point-to-point link between two namespaces: veth $2 in $1 with $3/30, veth $5 in $4 with $6/30.
link_pair() {
    local ns_a=$1 if_a=$2 addr_a=$3 ns_b=$4 if_b=$5 addr_b=$6
    ip -n "$ns_a" link add "$if_a" type veth peer name "$if_b" netns "$ns_b"
    ip -n "$ns_a" addr add "$addr_a/30" dev "$if_a"
    ip -n "$ns_b" addr add "$addr_b/30" dev "$if_b"
    ip -n "$ns_a" link set "$if_a" up
    ip -n "$ns_b" link set "$if_b" up
}

# A router's ICMP settings: forwarding, and no rate limit on the reports a trace asks for.
router_settings() {
    sysctl_in "$1" net.ipv4.ip_forward=1
    sysctl_in "$1" net.ipv4.icmp_ratemask=0
    sysctl_in "$1" net.ipv4.icmp_msgs_per_sec=100000 2>/dev/null || true
    sysctl_in "$1" net.ipv4.icmp_msgs_burst=100000 2>/dev/null || true
}

# client -> router (10.213.0.1) -> rt2 -> rt3 -> target, all inside the client's
# route to 10.213.8.0/21 through the router.
build_chain() {
    link_pair "$NS_ROUTER" eth2 10.213.11.1 "$NS_RT2" eth0 10.213.11.2
    link_pair "$NS_RT2" eth1 10.213.11.5 "$NS_RT3" eth0 10.213.11.6
    link_pair "$NS_RT3" eth1 10.213.11.9 "$NS_TARGET" eth0 10.213.11.10
    ip -n "$NS_ROUTER" route add 10.213.11.4/30 via 10.213.11.2
    ip -n "$NS_ROUTER" route add 10.213.11.8/30 via 10.213.11.2
    ip -n "$NS_RT2" route add 10.213.0.0/16 via 10.213.11.1
    ip -n "$NS_RT2" route add 10.213.11.8/30 via 10.213.11.6
    ip -n "$NS_RT3" route add 10.213.0.0/16 via 10.213.11.5
    ip -n "$NS_TARGET" route add 10.213.0.0/16 via 10.213.11.9
    router_settings "$NS_RT2"
    router_settings "$NS_RT3"
}

# One host behind the router answers the whole /24, but for the blackholed addresses.
build_lan24() {
    link_pair "$NS_ROUTER" eth3 10.213.11.13 "$NS_LAN24" eth0 10.213.11.14
    ip -n "$NS_ROUTER" route add "$LAN24.0/24" via 10.213.11.14
    ip -n "$NS_LAN24" route add 10.213.0.0/16 via 10.213.11.13
    ip -n "$NS_LAN24" route add local "$LAN24.0/24" dev lo
    local last
    for last in "${LAN24_SILENT[@]}"; do
        ip -n "$NS_LAN24" route add blackhole "$LAN24.$last/32" table local
    done
}

write_lists() {
    mkdir -p "$LISTS_DIR"
    local last silent s
    printf '%s\n' "${CHAIN[@]}" >"$LISTS_DIR/chain"
    : >"$LISTS_DIR/lan24-answering"
    for last in $(seq 0 255); do
        silent=0
        for s in "${LAN24_SILENT[@]}"; do [[ $s == "$last" ]] && silent=1; done
        [[ $silent == 1 ]] || printf '%s.%s\n' "$LAN24" "$last" >>"$LISTS_DIR/lan24-answering"
    done
    printf "$LAN24.%s\n" "${LAN24_SILENT[@]}" >"$LISTS_DIR/lan24-silent"
    # the client's subnet: who answers an echo request, who does not
    local entry name address
    {
        echo 10.213.0.1
        echo 10.213.0.2
        for entry in "${LAN_HOSTS[@]}"; do
            read -r name address <<<"$entry"
            [[ " ${LAN_SILENT[*]} " == *" $address "* ]] || echo "$address"
        done
        echo "$DNS_ADDRESS"
    } >"$LISTS_DIR/lan-answering"
    printf '%s\n' "${LAN_SILENT[@]}" >"$LISTS_DIR/lan-silent"
    printf '%s\n' "${ROUTED_ANSWERING[@]}" >"$LISTS_DIR/routed-answering"
    echo "$SILENT_RANGE" >"$LISTS_DIR/silent-range"
    {
        printf '%s\n' "${CHAIN[@]}" "${NAMED_HOSTS[@]}"
        local i host
        for i in $(seq 1 1000); do
            host=$((4 * 256 + i))
            printf '10.213.%s.%s host%04d.many.centinex.test\n' $((host / 256)) $((host % 256)) "$i"
        done
    } >"$LISTS_DIR/names"
}

# The DNS server and the client's resolver files. Without dnsmasq the network is
# built without names, and the tests that need them say so and skip.
start_dns() {
    new_ns_on_bridge "$NS_DNS" "$DNS_ADDRESS"
    if ! command -v dnsmasq >/dev/null; then
        say "no dnsmasq (Debian package dnsmasq-base): the network has no DNS server"
        return 0
    fi
    in_ns "$NS_DNS" dnsmasq --conf-file=/dev/null --no-resolv --no-hosts --bind-interfaces \
        --listen-address="$DNS_ADDRESS" --user=root --group=root \
        --addn-hosts="$LISTS_DIR/names" --bogus-priv --server=/stall.test/10.213.0.99 \
        $(telnet_name_options) \
        --log-queries --log-facility="$STATE_DIR/dns.log" --pid-file="$STATE_DIR/dns.pid"
    [[ -d /etc/netns ]] || touch "$STATE_DIR/made-etc-netns"
    mkdir -p "$CLIENT_ETC"
    printf 'nameserver %s\noptions timeout:2 attempts:1\n' "$DNS_ADDRESS" >"$CLIENT_ETC/resolv.conf"
    printf '127.0.0.1\tlocalhost\n' >"$CLIENT_ETC/hosts"
    if [[ -f /etc/nsswitch.conf ]]; then
        sed 's/^hosts:.*/hosts:          files dns/' /etc/nsswitch.conf >"$CLIENT_ETC/nsswitch.conf"
    else
        printf 'hosts:          files dns\n' >"$CLIENT_ETC/nsswitch.conf"
    fi
    local _
    for _ in $(seq 1 30); do
        [[ -s $STATE_DIR/dns.pid ]] && break
        sleep 0.1
    done
    [[ -s $STATE_DIR/dns.pid ]] || fail "the DNS server did not start"
}

# The telnet servers' names: forward only, so that the hosts keep their reverse names.
telnet_name_options() {
    local entry name address
    for entry in "${TELNET_NAMES[@]}"; do
        read -r name address <<<"$entry"
        printf -- '--address=/%s/%s ' "$name" "$address"
    done
}

# The scripted telnet server on cnx-h1 and busybox's telnetd on cnx-h2; either one
# missing is said, and the tests that need it skip.
start_telnet_servers() {
    local server
    server=$(dirname "$RESPONDER")/cnx_telnet_server
    if [[ -x $server ]]; then
        : >"$STATE_DIR/telnet.log"
        ip netns exec "${P}h1" setsid "$server" --address "$TELNET_HOST" --log "$STATE_DIR/telnet.log" \
            --lifetime "$RESPONDER_LIFETIME" "${TELNET_PORTS[@]}" </dev/null >"$STATE_DIR/telnet-server.out" 2>&1 &
        echo $! >"$STATE_DIR/telnet-server.pid"
    else
        say "no $server: the telnet server is not started"
    fi
    if busybox telnetd --help >/dev/null 2>&1; then
        # a background job of this script starts with SIGINT ignored, which the login program
        # would inherit: Ctrl+C typed in a session must end it
        ip netns exec "${P}h2" setsid env --default-signal=INT,QUIT busybox telnetd -F -K -b "$BUSYBOX_HOST:23" \
            -l "$SCRIPT_DIR/../tests/net/telnet-login.sh" -f /dev/null </dev/null >"$STATE_DIR/telnetd.out" 2>&1 &
        echo $! >"$STATE_DIR/telnetd.pid"
    else
        say "no 'busybox telnetd' (Debian package busybox-static): busybox's telnet server is not started"
    fi
}

stop_telnet_servers() {
    local name pid exe
    for name in telnet-server telnetd; do
        [[ -f $STATE_DIR/$name.pid ]] || continue
        pid=$(<"$STATE_DIR/$name.pid")
        if exe=$(readlink "/proc/$pid/exe" 2>/dev/null) && [[ ${exe##*/} == cnx_telnet_server || ${exe##*/} == busybox ]]; then
            end_process "$pid"
        fi
        rm -f "$STATE_DIR/$name.pid"
    done
}

new_ns_on_bridge() {
    attach_to_bridge "$1" eth0 "$2" "${1#"$P"}"
}

on_up_failure() {
    local rc=$?
    # removing goes on past a step that fails
    set +e
    trap - EXIT
    if [[ $rc -ne 0 ]]; then
        printf 'testnet: building the network failed; removing what was made\n' >&2
        do_down
    fi
    exit $rc
}

do_up() {
    RESPONDER=""
    while [[ $# -gt 0 ]]; do
        case $1 in
            --responder) [[ $# -ge 2 ]] || fail "--responder needs a path"; RESPONDER=$2; shift 2 ;;
            *) fail "unknown option for up: $1" ;;
        esac
    done
    need_root
    find_responder
    probe
    do_down

    local root_routes_before
    root_routes_before=$(ip -4 route show table all 2>/dev/null)

    trap on_up_failure EXIT
    set -e
    mkdir -p "$STATE_DIR"

    local ns
    for ns in "${ALL_NS[@]}"; do new_ns "$ns"; done

    # the bridge; no STP, ports forward at once
    ip -n "$NS_BRIDGE" link add br0 type bridge stp_state 0 forward_delay 0
    ip -n "$NS_BRIDGE" link set br0 up

    attach_to_bridge "$NS_CLIENT" eth0 10.213.0.2 client
    attach_to_bridge "$NS_ROUTER" eth0 10.213.0.1 router
    local entry name address
    for entry in "${LAN_HOSTS[@]}"; do
        read -r name address <<<"$entry"
        attach_to_bridge "$name" eth0 "$address" "${name#"$P"}"
    done

    # router <-> far host: a plain veth pair
    ip -n "$NS_ROUTER" link add eth1 type veth peer name eth0 netns "$NS_FAR"
    ip -n "$NS_ROUTER" addr add 10.213.8.1/24 dev eth1
    ip -n "$NS_ROUTER" link set eth1 up
    ip -n "$NS_FAR" addr add 10.213.8.10/24 dev eth0
    ip -n "$NS_FAR" link set eth0 up
    ip -n "$NS_FAR" route add 10.213.0.0/16 via 10.213.8.1

    sysctl_in "$NS_ROUTER" net.ipv4.ip_forward=1
    ip -n "$NS_ROUTER" route add unreachable 10.213.9.0/24
    # a subnet whose neighbours never answer: a veth pair with both ends in the
    # router, the far end without an address, so ARP requests find nobody
    ip -n "$NS_ROUTER" link add void0 type veth peer name void1
    ip -n "$NS_ROUTER" addr add 10.213.10.1/24 dev void0
    ip -n "$NS_ROUTER" link set void1 up
    ip -n "$NS_ROUTER" link set void0 up
    sysctl_in "$NS_ROUTER" net.ipv4.neigh.void0.mcast_solicit=1
    sysctl_in "$NS_ROUTER" net.ipv4.neigh.void0.app_solicit=0
    sysctl_in "$NS_ROUTER" net.ipv4.neigh.void0.retrans_time_ms=50
    # ICMP errors are rate limited for each destination, and the tests ask for many
    # of them quickly: take every type out of the limit. (A time limit of 0 would
    # not do: the limiter's bucket is the one the unreachable route draws from as
    # well, and a time limit of 0 keeps it empty.)
    sysctl_in "$NS_ROUTER" net.ipv4.icmp_ratemask=0
    sysctl_in "$NS_ROUTER" net.ipv4.icmp_msgs_per_sec=100000 2>/dev/null || true
    sysctl_in "$NS_ROUTER" net.ipv4.icmp_msgs_burst=100000 2>/dev/null || true

    ip -n "$NS_CLIENT" route add 10.213.8.0/21 via 10.213.0.1
    ip -n "$NS_CLIENT" route add 10.213.4.0/22 via 10.213.0.12
    ip -n "$NS_CLIENT" route add unreachable 10.213.98.0/24
    sysctl_in "$NS_CLIENT" net.ipv4.ping_group_range="0 2147483647"
    sysctl_in "$NS_CLIENT" net.ipv4.icmp_ratemask=0

    # cnx-h2 answers a whole /22 besides its own address
    ip -n "${P}h2" route add local 10.213.4.0/22 dev lo

    build_chain
    build_lan24
    # the silent range: the router drops it without a word
    ip -n "$NS_ROUTER" route add blackhole "$SILENT_RANGE"
    write_lists
    start_dns

    for ns in "${P}silent" "${P}slow" "${P}err"; do
        sysctl_in "$ns" net.ipv4.icmp_echo_ignore_all=1
    done
    start_responder "${P}slow" slow --delay-ms "$SLOW_DELAY_MS"
    start_responder "${P}err" err --parameter-problem

    # the port checker's host and the black hole
    sysctl_in "${P}ports" net.ipv4.icmp_ratemask=0
    sysctl_in "${P}ports" net.ipv4.icmp_msgs_per_sec=100000 2>/dev/null || true
    sysctl_in "${P}ports" net.ipv4.icmp_msgs_burst=100000 2>/dev/null || true
    printf '%s\n' $PORTS_TCP >"$LISTS_DIR/ports-tcp"
    printf '%s\n' $PORTS_UDP_ECHO >"$LISTS_DIR/ports-udp-echo"
    printf '%s\n' $PORTS_UDP_SILENT >"$LISTS_DIR/ports-udp-silent"
    start_responder "${P}ports" ports --ports --tcp "${PORTS_TCP// /,}" --udp-echo "${PORTS_UDP_ECHO// /,}" \
        --udp-silent "${PORTS_UDP_SILENT// /,}"
    ip -n "$NS_CLIENT" neigh replace "$BLACK_HOLE" lladdr 02:00:0a:d5:00:62 dev eth0 nud permanent
    start_telnet_servers

    # the responders must be up before a test sends to them
    sleep 0.2
    responder_alive slow || { cat "$STATE_DIR/slow.log" >&2; fail "the slow host's responder did not start"; }
    responder_alive err || { cat "$STATE_DIR/err.log" >&2; fail "the error host's responder did not start"; }
    responder_alive ports || { cat "$STATE_DIR/ports.log" >&2; fail "the ports host's listener did not start"; }

    # nothing may have changed outside the test network
    [[ $(ip -4 route show table all 2>/dev/null) == "$root_routes_before" ]] \
        || fail "the routes of the starting namespace changed"
    ip -n "$NS_CLIENT" route show default | grep -q . && fail "the client namespace has a default route"

    set +e
    trap - EXIT
    say "up: client ${NS_CLIENT} 10.213.0.2; router 10.213.0.1/10.213.8.1/10.213.10.1; hosts 10.213.0.11, .12 (+10.213.4.0/22),"
    say "    far 10.213.8.10, silent 10.213.0.20, slow 10.213.0.21 (${SLOW_DELAY_MS} ms), error 10.213.0.22"
    say "    ports host 10.213.0.30 (TCP ${PORTS_TCP// /,}; UDP ${PORTS_UDP_ECHO// /,} echo, ${PORTS_UDP_SILENT// /,} silent); black hole ${BLACK_HOLE}"
    say "    chain 10.213.0.1, 10.213.11.2, 10.213.11.6 to 10.213.11.10; ${LAN24}.0/24 (silent: ${LAN24_SILENT[*]});"
    say "    silent range ${SILENT_RANGE}; DNS ${DNS_ADDRESS}; lists: $0 list"
    local program
    program=$(cd "$SCRIPT_DIR/.." && pwd)/build/src/shell/centinex
    say "start the program inside the client namespace (its only network is the test network) with:"
    say "    $0 exec $program"
    say "or, from a desktop session, as your own user:"
    say "    sudo ip netns exec ${NS_CLIENT} sudo -u \"\$USER\" env DISPLAY=\"\$DISPLAY\" XAUTHORITY=\"\$XAUTHORITY\" $program"
    say "any other command runs there with: $0 exec COMMAND [ARGS...]"
}

do_status() {
    local ns all_up=0
    for ns in "${ALL_NS[@]}"; do
        if ns_exists "$ns"; then
            printf '%-12s up    %s\n' "$ns" "$(ip -n "$ns" -4 -br addr show 2>/dev/null | awk '$1 != "lo" {for (i = 3; i <= NF; ++i) printf "%s ", $i}')"
        else
            printf '%-12s down\n' "$ns"
            all_up=1
        fi
    done
    local name
    for name in slow err; do
        if responder_alive "$name"; then
            printf 'responder %-5s running (pid %s)\n' "$name" "$(<"$STATE_DIR/$name.pid")"
        else
            printf 'responder %-5s not running\n' "$name"
            all_up=1
        fi
    done
    local dns_pid
    dns_pid=$(cat "$STATE_DIR/dns.pid" 2>/dev/null)
    if [[ -n $dns_pid ]] && running "$dns_pid"; then
        printf 'DNS server    running (pid %s), %s\n' "$dns_pid" "$DNS_ADDRESS"
    else
        printf 'DNS server    not running (names do not resolve; the tests that need them skip)\n'
    fi
    return $all_up
}

do_list() {
    local name=${1:-}
    if [[ -z $name ]]; then
        ls "$LISTS_DIR" 2>/dev/null || skip "the test network is not up"
        return 0
    fi
    [[ -f $LISTS_DIR/$name ]] || fail "no list '$name' (the network is not up, or the name is wrong)"
    cat "$LISTS_DIR/$name"
}

do_exec() {
    [[ $# -gt 0 ]] || fail "exec needs a command"
    need_root
    ns_exists "$NS_CLIENT" || skip "the test network is not up (${NS_CLIENT} is missing): run '$0 up' first"
    exec ip netns exec "$NS_CLIENT" "$@"
}

command=${1:-}
[[ $# -gt 0 ]] && shift
case $command in
    up) do_up "$@" ;;
    down) need_root; do_down; say "down" ;;
    status) need_root; do_status ;;
    list) do_list "$@" ;;
    exec) do_exec "$@" ;;
    *) printf 'usage: %s up [--responder PATH] | down | status | list [NAME] | exec COMMAND [ARGS...]\n' "$0" >&2; exit 2 ;;
esac
