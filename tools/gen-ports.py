#!/usr/bin/env python3
"""Writes the port knowledge base resources/ports/ports.tbl.

Usage: gen-ports.py [SERVICES [CURATED [OUTPUT]]]
  SERVICES  default /usr/share/wireshark/services (Debian package libwireshark-data),
            the IANA service name and port number registry in services(5) form
  CURATED   default tools/ports-curated.tsv, the applications, games, trojans and
            worms known to use a port, each with its public source
  OUTPUT    default standard output

One line per port and protocol, eight fields each ended by "¿":
  port¿protocol¿service name¿description¿applications¿trojans and worms¿games¿¿
ordered by port, TCP before UDP before SCTP, UTF-8, LF line ends. Registry
lines give name and description (TCP, UDP and SCTP kept, DCCP dropped, ranges
such as 6000-6063 expanded); port 0 is "Reserved" for TCP and UDP. Curated names
are merged into their port's line, or make a new one. The counts go to standard
error. Any field holding "¿", CR or LF, a curated name holding "," or "[", an
unknown kind or a missing source stops the generator with the row named.
"""
import sys

FIELD_END = "\u00bf"
PROTOCOLS = ("TCP", "UDP", "SCTP")
KINDS = {"application": 0, "trojan": 1, "worm": 1, "game": 2}


class Refusal(Exception):
    pass


def check_field(where, text):
    for bad, what in ((FIELD_END, '"\u00bf"'), ("\r", "a CR"), ("\n", "a LF")):
        if bad in text:
            raise Refusal(f"{where}: {what} in the field {text!r}")


def read_services(path):
    table = {}
    with open(path, encoding="utf-8", newline="\n") as f:
        for number, raw in enumerate(f, 1):
            where = f"{path}:{number}"
            line = raw[:-1] if raw.endswith("\n") else raw
            if "\r" in line:
                raise Refusal(f"{where}: a CR in the line")
            body, _, comment = line.partition("#")
            if not body.strip():
                continue
            parts = body.split()
            if len(parts) < 2:
                raise Refusal(f"{where}: no port/protocol field")
            name, spec = parts[0], parts[1]
            description = comment.strip()
            check_field(where, name)
            check_field(where, description)
            ports, _, protos = spec.partition("/")
            if not protos:
                raise Refusal(f"{where}: no protocol in {spec!r}")
            first, _, last = ports.partition("-")
            try:
                low = int(first)
                high = int(last) if last else low
            except ValueError:
                raise Refusal(f"{where}: bad port {ports!r}")
            if not (0 <= low <= high <= 65535):
                raise Refusal(f"{where}: bad port {ports!r}")
            for proto in protos.split("/"):
                proto = proto.upper()
                if proto == "DCCP":
                    continue
                if proto not in PROTOCOLS:
                    raise Refusal(f"{where}: unknown protocol {proto!r}")
                for port in range(low, high + 1):
                    key = (port, proto)
                    if key in table:
                        raise Refusal(f"{where}: {proto} port {port} listed twice")
                    table[key] = [name, description, [], [], []]
    return table


def read_curated(path, table):
    with open(path, encoding="utf-8", newline="\n") as f:
        for number, raw in enumerate(f, 1):
            where = f"{path}:{number}"
            line = raw[:-1] if raw.endswith("\n") else raw
            if not line.strip() or line.startswith("#"):
                continue
            if "\r" in line:
                raise Refusal(f"{where}: a CR in the row")
            cells = line.split("\t")
            if len(cells) < 5 or not cells[4].strip():
                raise Refusal(f"{where}: no source")
            port, proto, kind, name, source = (c.strip() for c in cells[:5])
            try:
                port_number = int(port)
            except ValueError:
                raise Refusal(f"{where}: bad port {port!r}")
            if not 0 <= port_number <= 65535:
                raise Refusal(f"{where}: bad port {port!r}")
            proto = proto.upper()
            if proto not in PROTOCOLS:
                raise Refusal(f"{where}: unknown protocol {proto!r}")
            if kind not in KINDS:
                raise Refusal(f"{where}: unknown kind {kind!r}")
            if not name:
                raise Refusal(f"{where}: no name")
            check_field(where, name)
            if "," in name or "[" in name:
                raise Refusal(f"{where}: a name may hold no \",\" or \"[\": {name!r}")
            entry = table.setdefault((port_number, proto), ["", "", [], [], []])
            names = entry[2 + KINDS[kind]]
            if name not in names:
                names.append(name)


def generate(services, curated):
    table = read_services(services)
    for proto in ("TCP", "UDP"):
        table.setdefault((0, proto), ["", "Reserved", [], [], []])
    read_curated(curated, table)
    lines = []
    for (port, proto) in sorted(table, key=lambda k: (k[0], PROTOCOLS.index(k[1]))):
        name, description, apps, trojans, games = table[(port, proto)]
        fields = [str(port), proto, name, description, ", ".join(apps), ", ".join(trojans), ", ".join(games), ""]
        lines.append(FIELD_END.join(fields) + FIELD_END + "\n")
    counts = {
        "lines": len(lines),
        "distinct ports": len({port for port, _ in table}),
        "lines naming applications": sum(1 for v in table.values() if v[2]),
        "lines naming trojans or worms": sum(1 for v in table.values() if v[3]),
        "lines naming games": sum(1 for v in table.values() if v[4]),
    }
    return "".join(lines), counts


def main(argv):
    here = __file__.rsplit("/", 1)[0] if "/" in __file__ else "."
    services = argv[1] if len(argv) > 1 else "/usr/share/wireshark/services"
    curated = argv[2] if len(argv) > 2 else here + "/ports-curated.tsv"
    output = argv[3] if len(argv) > 3 else None
    try:
        text, counts = generate(services, curated)
    except Refusal as r:
        print(f"gen-ports.py: {r}", file=sys.stderr)
        return 1
    except OSError as e:
        print(f"gen-ports.py: {e}", file=sys.stderr)
        return 1
    if output:
        with open(output, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    for what, n in counts.items():
        print(f"{what}: {n}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
