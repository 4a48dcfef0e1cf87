#!/usr/bin/env bash
# The compressed upload against the plain one behind a slow link, for bench/run: run inside a
# network namespace of its own (unshare -n), it limits that namespace's loopback to TAXA with a
# token bucket (tbf: this kernel has no netem) at a real link's MTU, starts pyftpdlib on it and
# runs the bench there.
#   unshare -n -- enlace_lento.sh TAXA_BITS PROGRAMA ARQUIVO RODADAS PASTA_SERVIDOR
set -euo pipefail
# shellcheck source=SCRIPTDIR/pyftpdlib.sh
source "$(dirname "$0")/pyftpdlib.sh"

falhar() {
  echo "enlace_lento.sh: $*" >&2
  exit 1
}

[ $# -eq 5 ] || falhar "uso: enlace_lento.sh TAXA_BITS PROGRAMA ARQUIVO RODADAS PASTA_SERVIDOR"
taxa=$1 programa=$2 arquivo=$3 rodadas=$4 pasta=$5

# A bucket smaller than a packet would never pass it: the MTU comes down from loopback's 64 KiB.
ip link set lo mtu 1500 up
tc qdisc add dev lo root tbf rate "$taxa" burst 32kbit latency 400ms
PYFTPDLIB=""
trap '[ -z "$PYFTPDLIB" ] || kill "$PYFTPDLIB" 2>/dev/null || true' EXIT
iniciar_pyftpdlib "$pasta"
"$programa" envio "$arquivo" "$rodadas"
