#!/usr/bin/env bash
# The Galera cluster of scripts/db-server, for real: three nodes in a temporary
# folder on free ports. All Synced in a cluster of 3 with the demo data loaded
# once; a write on node2 is read on node3; with node2 killed, node1 and node3
# still read and accept writes; node2 comes back with what it missed; the
# cluster stops and starts again from its data; the program's cluster cases
# (ClusterTest in corvina_tests, $CORVINA_TESTS) run on it; it stops.
#
# Skipped (a message, exit status 0, or $CORVINA_SKIP_CODE when set, as ctest
# sets it) where galera-4, mariadb-backup or socat is missing.
# Ports: the first free block from $CORVINA_TEST_CLUSTER_PORT (4400) on.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
db_server="$here/../scripts/db-server"

skip() {
  echo "cluster test skipped: $*"
  exit "${CORVINA_SKIP_CODE:-0}"
}
[ -f /usr/lib/galera/libgalera_smm.so ] || skip "galera-4 is not installed (scripts/install-deps installs it)"
command -v mariadbd >/dev/null || skip "mariadb-server is not installed"
command -v mariadb-backup >/dev/null || skip "mariadb-backup is not installed (scripts/install-deps installs it)"
command -v socat >/dev/null || skip "socat is not installed (scripts/install-deps installs it)"

work="$(mktemp -d "${TMPDIR:-/tmp}/corvina-cluster.XXXXXX")"
chmod 0700 "$work"
# The network password db-server makes goes to this run's own settings (when
# the program is built: $CORVINA_PROGRAM, as ctest sets it).
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/share"
dir="$work/c"
out="$work/db-server.out"
began=$SECONDS

# Every mariadbd this run started, by the pid files of its nodes.
kill_left_over() {
  local f pid
  for f in "$dir"/node*/mysqld.pid; do
    [ -f "$f" ] || continue
    pid="$(cat "$f")"
    [[ "$pid" =~ ^[0-9]+$ ]] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = mariadbd ] && kill -9 "$pid" 2>/dev/null || true
  done
}
cleanup() {
  "$db_server" cluster stop --datadir "$dir" >/dev/null 2>&1 || true
  kill_left_over
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$out" ]; then
    echo "--- db-server said:" >&2
    grep -v 'NetworkPassword=' "$out" >&2 || true
  fi
  exit 1
}

# Twelve ports: the clients', Galera's, IST's and SST's of three nodes.
port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
block_free() {
  local b="$1" o k
  for o in 0 10 20 30; do
    for k in 0 1 2; do port_taken $((b + o + k)) && return 1; done
  done
  return 0
}
base="${CORVINA_TEST_CLUSTER_PORT:-4400}"
first_base="$base"
until block_free "$base"; do
  base=$((base + 3))
  [ "$base" -le $((first_base + 60)) ] || fail "no free ports from $first_base on"
done
p1=$base p2=$((base + 1)) p3=$((base + 2))

# A query as the program's local account over TCP; reads wait until the node
# has applied everything committed in the cluster before them.
sql() {
  local port="$1"
  shift
  mariadb --no-defaults --protocol=tcp -h127.0.0.1 -P"$port" -uroot -N --connect-timeout=5 \
    -e "SET SESSION wsrep_sync_wait=1; $*"
}
expect() {
  local what="$1" want="$2" got="$3"
  [ "$got" = "$want" ] || fail "$what: expected '$want', got '$got'"
  echo "ok: $what"
}
# Waits until node $1 (its port $2) reports Synced in a cluster of $3.
wait_size() {
  local port="$1" want="$2" i state=""
  for ((i = 0; i < 120; i++)); do
    state="$(mariadb --no-defaults --protocol=tcp -h127.0.0.1 -P"$port" -uroot -N --connect-timeout=2 \
      -e "SHOW STATUS LIKE 'wsrep_cluster_size'" 2>/dev/null | cut -f2)" || true
    [ "$state" = "$want" ] && return 0
    sleep 0.5
  done
  fail "the node on port $port did not reach a cluster of $want (size: ${state:-none})"
}

echo "cluster on ports $p1-$p3 (replication $((base + 10))-$((base + 12))) in $dir"
t=$SECONDS
"$db_server" cluster start --datadir "$dir" --nodes 3 --base-port "$base" >"$out" 2>&1 || fail "cluster start"
start_time=$((SECONDS - t))
echo "ok: started in $start_time s"

status="$("$db_server" cluster status --datadir "$dir")" || fail "status after start:"$'\n'"$status"
expect "nodes Synced in a cluster of 3" 3 "$(grep -c 'Synced  cluster size 3$' <<<"$status")"
expect "host list" "127.0.0.1:$p1,127.0.0.1:$p2,127.0.0.1:$p3" "$("$db_server" cluster port --datadir "$dir")"
expect "databases loaded once" 1 "$(grep -c 'creating the databases' "$out")"
for p in "$p1" "$p2" "$p3"; do
  expect "demo numbers on port $p" 300 "$(sql "$p" "SELECT COUNT(*) FROM corvina.acc_telnomaster")"
done
expect "network account on node3" 1 \
  "$(mariadb --no-defaults -S "$dir/node3/mysqld.sock" -N -e "SELECT COUNT(*) FROM mysql.user WHERE User='quillbase' AND Host='%'")"

sql "$p2" "CREATE TABLE corvina.cluster_probe (id INT PRIMARY KEY, written_on VARCHAR(10)); INSERT INTO corvina.cluster_probe VALUES (1, 'node2')" ||
  fail "write on node2"
expect "node2's write read on node3" "1 node2" "$(sql "$p3" "SELECT id, written_on FROM corvina.cluster_probe" | tr '\t' ' ')"

kill -9 "$(cat "$dir/node2/mysqld.pid")"
wait_size "$p1" 2
wait_size "$p3" 2
echo "ok: node2 killed, node1 and node3 form a cluster of 2"
sql "$p3" "INSERT INTO corvina.cluster_probe VALUES (2, 'node3')" || fail "write on node3 with node2 down"
sql "$p1" "INSERT INTO corvina.cluster_probe VALUES (3, 'node1')" || fail "write on node1 with node2 down"
expect "writes read on node1 with node2 down" "1,2,3" "$(sql "$p1" "SELECT GROUP_CONCAT(id ORDER BY id) FROM corvina.cluster_probe")"
expect "writes read on node3 with node2 down" "1,2,3" "$(sql "$p3" "SELECT GROUP_CONCAT(id ORDER BY id) FROM corvina.cluster_probe")"

t=$SECONDS
"$db_server" cluster start --datadir "$dir" >"$out" 2>&1 || fail "starting node2 again"
echo "ok: node2 rejoined in $((SECONDS - t)) s"
status="$("$db_server" cluster status --datadir "$dir")" || fail "status after the rejoin:"$'\n'"$status"
expect "node2 has what it missed" "1,2,3" "$(sql "$p2" "SELECT GROUP_CONCAT(id ORDER BY id) FROM corvina.cluster_probe")"
sql "$p2" "INSERT INTO corvina.cluster_probe VALUES (4, 'node2')" || fail "write on node2 after the rejoin"
expect "node2's new write read on node1" "1,2,3,4" "$(sql "$p1" "SELECT GROUP_CONCAT(id ORDER BY id) FROM corvina.cluster_probe")"

"$db_server" cluster stop --datadir "$dir" >"$out" 2>&1 || fail "cluster stop"
rc=0
status="$("$db_server" cluster status --datadir "$dir")" || rc=$?
expect "status of the stopped cluster" "3 3" "$rc $(grep -c 'not running$' <<<"$status")"
expect "node1, stopped last, marked to start the cluster" 1 \
  "$(sed -n 's/^safe_to_bootstrap: *//p' "$dir/node1/data/grastate.dat")"

t=$SECONDS
"$db_server" cluster start --datadir "$dir" >"$out" 2>&1 || fail "starting the stopped cluster again"
echo "ok: the stopped cluster started again in $((SECONDS - t)) s"
"$db_server" cluster status --datadir "$dir" >/dev/null || fail "status after the restart"
expect "data after the restart, on node3" "1,2,3,4" "$(sql "$p3" "SELECT GROUP_CONCAT(id ORDER BY id) FROM corvina.cluster_probe")"
expect "databases not loaded again" 0 "$(grep -c 'creating the databases' "$out" || true)"

# The program's own cases on this cluster: workstations on different nodes
# saving through the bill entry screen, edits on two nodes, a node killed
# under a workstation (that one last: node2 stays down).
if [ -n "${CORVINA_TESTS:-}" ] && [ -x "$CORVINA_TESTS" ]; then
  t=$SECONDS
  mkdir -p "$work/clerks"
  CORVINA_CLUSTER_SERVERS="127.0.0.1:$p1,127.0.0.1:$p2,127.0.0.1:$p3" CORVINA_CLUSTER_DIR="$dir" \
    CORVINA_CLUSTER_CLERK_LOGS="$work/clerks" "$CORVINA_TESTS" --gtest_filter='ClusterTest.*' >"$work/program.out" 2>&1 || {
    tail -60 "$work/program.out" >&2
    for f in "$work"/clerks/*.log; do [ -f "$f" ] && { echo "--- $f" >&2; grep '^message at ' "$f" | head -20 >&2; grep -v -e '^saved ' -e '^message at ' "$f" | tail -20 >&2; }; done
    fail "the program's cases on the cluster"
  }
  grep -h '^clerk saved' "$work"/clerks/*.log || true
  echo "ok: the program's cases on the cluster ($((SECONDS - t)) s)"
else
  echo "the program's cases skipped: CORVINA_TESTS names no test program"
fi
"$db_server" cluster stop --datadir "$dir" >"$out" 2>&1 || fail "the last cluster stop"

echo "cluster test passed in $((SECONDS - began)) s (a new cluster started in $start_time s)"
