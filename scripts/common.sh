# Shared by the set-up scripts.
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${CORVINA_BUILD_DIR:-$root_dir/build}"
if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
say() { printf '==> %s\n' "$*"; }
