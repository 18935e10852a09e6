# Shared set-up steps of ./run, ./test and ./bench: system packages, build, PostgreSQL clusters.
# Sourced, never run on its own.

ROOT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PG_BIN=/usr/lib/postgresql/15/bin

# Debian packages the project builds, runs and tests with.
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-psql qt6-qpa-plugins libqt6opengl6-dev qt6-translations-l10n
  postgresql-15 postgresql-client-15
  fonts-liberation2 fonts-dejavu-core
  poppler-utils libpq-dev
)

log() { printf '>> %s\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then sudo -n "$@"
  else return 1
  fi
}

ensure_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing missing packages: ${missing[*]}"
  if ! as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq; then
    log "cannot install packages without root rights; ask an administrator to run:"
    log "  apt-get install ${missing[*]}"
    return 1
  fi
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# build DIR [cmake args...]: configure once and build everything.
build_project() {
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT_DIR" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  fi
  # BUILD_TARGETS narrows the build to some targets while other areas are half-way.
  local targets=()
  for t in ${BUILD_TARGETS:-}; do targets+=(--target "$t"); done
  cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
}

# build_sanitized DIR: build everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# set the sanitizers' options for what runs next: the first report ends the program with an error,
# leaks are checked at exit, and the only leaks let through are the system libraries' own ones
# named in scripts/lsan.supp.
build_sanitized() {
  # -O1 and line tables only: the sanitizers' reports keep their file and line, and the build and
  # the run stay short enough for CI.
  build_project "$1" -DTRANSFERENCIA_SANITIZE=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
  export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:print_summary=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:report_error_type=1
  export LSAN_OPTIONS=suppressions=$ROOT_DIR/scripts/lsan.supp:print_suppressions=0
}

# The server never runs as root: as root the cluster belongs to the postgres system user.
pg_run() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# cluster_init DIR: create a cluster in DIR (socket in DIR too, no TCP listener).
cluster_init() {
  local dir=$1
  mkdir -p "$dir"
  [ "$(id -u)" = 0 ] && chown postgres: "$dir"
  chmod 700 "$dir"
  pg_run "$PG_BIN/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
  cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$dir'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
CONF
}

# cluster_start DIR PORT
cluster_start() {
  local dir=$1 port=$2
  if pg_run "$PG_BIN/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then return 0; fi
  pg_run "$PG_BIN/pg_ctl" -D "$dir/data" -o "-p $port" -l "$dir/server.log" -w start >/dev/null
}

cluster_stop() {
  local dir=$1
  pg_run "$PG_BIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
}

# load_database DIR PORT NAME [with-seed]: create database NAME from hostdb/.
load_database() {
  local dir=$1 port=$2 name=$3
  PGHOST=$dir PGPORT=$port PGUSER=postgres "$ROOT_DIR/hostdb/load.sh" "$name"
}

# Environment read by the tests, the host and the module's own connection settings.
export_db_env() {
  local dir=$1 port=$2 name=$3
  export MORVA_DB_HOST=$dir MORVA_DB_PORT=$port MORVA_DB_NAME=$name
  export MORVA_DB_ADMIN_USER=postgres
  export MORVA_DB_USER=${MORVA_DB_USER:-morva_app}
}
