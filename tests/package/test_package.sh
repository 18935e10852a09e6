#!/usr/bin/env bash
# The Debian package as a distribution would check it, and the library as a host author meets it:
# the library exports the three entry points and the version only; the package built from this
# build passes lintian without errors, touches no loader cache, carries its copyright, changelog,
# manual page and pkg-config file and names libpq5 once; a C host built with the pkg-config file
# links the library and reads its version.
#   [HOST_CFLAGS=...] test_package.sh BUILD_DIR
# HOST_CFLAGS: extra compiler flags for the C host (the sanitizers of a sanitized build).
set -uo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }

exports=$(nm -D --defined-only "$build/libtransferencia.so" | awk '{ print $3 }' | sort | paste -sd ' ')
[ "$exports" = "DBSync Ex_F_OrdemTransferencia LibExit TransferenciaVersao" ] &&
  pass "the library exports the entry points and the version only" || fail "exported: $exports"

if ! (cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1); then
  fail "cpack failed: $(tail -20 "$work/cpack.log")"
  exit 1
fi
deb=$(ls "$work"/deb/transferencia_*.deb)
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
  if grep -q '^E:' "$work/lintian.log"; then
    fail "lintian errors: $(grep '^E:' "$work/lintian.log")"
  else
    pass "lintian finds no error"
  fi
else
  echo "lintian is not installed: its check is left out"
fi

dpkg-deb -e "$deb" "$work/control"
! grep -qs ldconfig "$work"/control/postinst "$work"/control/postrm "$work"/control/triggers &&
  pass "no maintainer script or trigger calls ldconfig" || fail "ldconfig in the maintainer scripts"
depends=$(sed -n 's/^Depends: //p' "$work/control/control")
[ "$(grep -o 'libpq5' <<<"$depends" | wc -l)" = 1 ] && pass "libpq5 is named once" || fail "Depends: $depends"
grep -q '^Maintainer: .*<.*@.*>' "$work/control/control" && ! grep -q '^Maintainer: .*@localhost' "$work/control/control" &&
  pass "the maintainer has an address" || fail "$(grep '^Maintainer' "$work/control/control")"
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
missing=
for f in ./usr/share/doc/transferencia/copyright ./usr/share/doc/transferencia/changelog.gz \
  ./usr/share/man/man1/morva-host.1.gz ./usr/share/pkgconfig/transferencia.pc ./usr/include/transferencia.h \
  ./usr/lib/transferencia/libtransferencia.so ./usr/share/transferencia/hostdb/uninstall.sh \
  ./usr/share/transferencia/hostdb/grant.sh; do
  grep -qxF "$f" <<<"$contents" || missing="$missing $f"
done
[ -z "$missing" ] && pass "the package carries its documents, manual page, pkg-config file and scripts" ||
  fail "missing from the package:$missing"

# A host author's program against the installed layout, through the pkg-config file only.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cat >"$work/host.c" <<'C'
#include <stdio.h>
#include <string.h>
#include <transferencia.h>
int main(void) {
    puts(TransferenciaVersao);
    return strcmp(TransferenciaVersao, TRANSFERENCIA_VERSAO) != 0;
}
C
pc=$work/prefix/share/pkgconfig
# shellcheck disable=SC2086
if flags=$(PKG_CONFIG_PATH=$pc pkg-config --cflags --libs transferencia) &&
  grep -q "rpath" <<<"$flags" &&
  cc ${HOST_CFLAGS:-} -o "$work/host" "$work/host.c" $flags && version=$(env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen "$work/host") &&
  [ "$version" = "$(sed -n 's/^#define TRANSFERENCIA_VERSAO "\(.*\)"/\1/p' "$work/prefix/include/transferencia.h")" ]; then
  pass "a C host built with the pkg-config file links the library and reads version $version"
else
  fail "a host built with the pkg-config file does not run: ${flags:-no flags} ${version:-}"
fi

[ "$failures" = 0 ] || { echo "$failures check(s) failed"; exit 1; }
