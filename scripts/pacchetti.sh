#!/usr/bin/env bash
# The Debian packages as an office gets them: built from a build directory, installed with
# apt, used by an ordinary user this script creates (not root, in no group of the database
# server), then removed.
#   - quendra and quendra-demo: "quendra" (the menu entry's command) lays out the demo at
#     the user's first start and shows the program; the installed core library, the
#     installed demo libraries and the user's demo installation, driven by the build's test
#     driver: login as ROSSI, "Anagrafica clienti", a saved edit read back from the archive;
#   - two users sharing /var/lib/quendra: one lays the demo out there, the other saves an edit;
#   - quendra-dev: tests/pacchetto/libreria built against the installed package alone;
#   - quendra-server-setup against the server running here (QUENDRA_SERVER): an alias and
#     its database made on the server, a workstation's dati.ini written and checked by the
#     user, and the program reaching that database through it;
#   - apt purge leaves nothing of the packages, and the user's data where they were.
# As root:   scripts/pacchetti.sh <build directory>
set -euo pipefail
cd "$(dirname "$0")/.."
sorgenti=$PWD

build=$(readlink -f "${1:-build-ci}")
utente=quendra-pacchetto
password=quillpond
server=${QUENDRA_SERVER:-}

fallito() {
  echo "pacchetti: $*" >&2
  exit 1
}

[ ! -e /var/lib/quendra ] || fallito "/var/lib/quendra exists: this machine is set up already"
for pacchetto in quendra quendra-demo quendra-dev; do
  if dpkg-query -W -f='${Status}' "$pacchetto" 2>/dev/null | grep -q "ok installed"; then
    fallito "$pacchetto is installed already: this machine is not one to test on"
  fi
done

rm -rf "$build/pacchetti"
(cd "$build" && cpack -G DEB) > "$build/cpack.log" 2>&1 || { cat "$build/cpack.log" >&2; fallito "cpack failed"; }
mapfile -t deb < <(ls "$build"/pacchetti/quendra*_*.deb)
[ ${#deb[@]} -eq 3 ] || fallito "expected three packages, found: ${deb[*]}"
for file in "${deb[@]}"; do
  dpkg-deb --info "$file" | grep -E '^ (Package|Version|Depends):'
done
dpkg-deb --field "$build"/pacchetti/quendra_*.deb Depends | grep -q 'libfbclient2' ||
  fallito "quendra does not depend on the Firebird client"

secondo=quendra-pacchetto2
for nome in "$utente" "$secondo"; do
  if ! id "$nome" >/dev/null 2>&1; then
    useradd --create-home --shell /bin/sh "$nome"
  fi
  if id -nG "$nome" | tr ' ' '\n' | grep -qx firebird; then
    fallito "$nome must not be in the firebird group"
  fi
done
casa=$(getent passwd "$utente" | cut -d: -f6)
lavoro=$(mktemp -d /tmp/quendra-pacchetti-XXXXXX)
chmod 755 "$lavoro"
alias_prova=quendra_pacchetti
file_server=/var/lib/firebird/3.0/data/quendra-pacchetti/user.fdb
pulisci() {
  apt-get purge -y -qq quendra quendra-demo quendra-dev >/dev/null 2>&1 || true
  rm -rf /var/lib/quendra
  rm -rf "$lavoro" "$casa/.local/share/quendra-demo" "$casa/.local/share/Quendra" "$casa/server"
}
trap pulisci EXIT

come() {
  local chi=$1
  shift
  # Nothing of root's: no inherited engine settings, lock directory or display.
  su "$chi" -s /bin/sh -c "cd && env -u FIREBIRD -u FIREBIRD_LOCK -u QUENDRA_DATI QT_QPA_PLATFORM=offscreen $*"
}
come_utente() {
  come "$utente" "$@"
}

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${deb[@]}" >/dev/null
touch "$lavoro/installato"

# What needs neither window nor database.
versione=$(dpkg-query -W -f='${Version}' quendra)
[ "$(come_utente "quendra --version")" = "Quendra $versione" ] || fallito "quendra --version: not $versione"
come_utente "quendra --help" | grep -q '^Uso: quendra' || fallito "quendra --help: no Italian usage"
if come_utente "quendra --dati" 2>/dev/null; then
  fallito "quendra --dati without a directory was accepted"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate /usr/share/applications/quendra.desktop /usr/share/applications/quendra-demo.desktop
fi
come_utente "test ! -w /usr/lib/quendra && test ! -w /usr/share/quendra" ||
  fallito "the program's own files are writable by $utente"

# The menu entry's command on a user with nothing yet: the demo is laid out and the program
# runs on it until stopped (a stop signal ends it as a close does).
demo=$casa/.local/share/quendra-demo
esito=0
come_utente "timeout 20 quendra" > "$lavoro/avvio" 2>&1 || esito=$?
[ $esito -eq 124 ] || { cat "$lavoro/avvio" >&2; fallito "quendra ended by itself ($esito) instead of running"; }
for file in user/user.fdb archivi/demo/archivio.fdb Grafica/Verde.bmp firebird-lock; do
  [ -e "$demo/$file" ] || fallito "the demo has no $file"
done
[ "$(stat -c %U "$demo/user/user.fdb")" = "$utente" ] || fallito "the demo's users database is not $utente's"
[ ! -e "$casa/.local/share/Quendra" ] || fallito "the demo's start made the user's own installation"
# Nothing written where the program lives.
[ -z "$(find /usr/lib/quendra /usr/share/quendra -newer "$lavoro/installato" -print -quit)" ] ||
  fallito "the program wrote among its own files"

# Login and launch with the installed core library and libraries: the build's test driver
# alone, linked to the library installed in /usr/lib/quendra.
cp "$build/bin/ProgrammaDiProva" "$lavoro/"
ldd_uscita=$(LD_LIBRARY_PATH=/usr/lib/quendra ldd "$lavoro/ProgrammaDiProva")
grep -q 'libquendracore.so => /usr/lib/quendra/libquendracore.so' <<<"$ldd_uscita" ||
  fallito "the driver does not use the installed core library: $ldd_uscita"
testo="Salvato dal pacchetto $$"
if ! come_utente "QUENDRA_DATI='$demo' LD_LIBRARY_PATH=/usr/lib/quendra timeout 60 '$lavoro/ProgrammaDiProva' '$demo' ROSSI 1 16 salva '$testo'" \
  > "$lavoro/uscita" 2> "$lavoro/errori"; then
  cat "$lavoro/uscita" "$lavoro/errori" >&2
  fallito "the installed program failed as $utente"
fi
if grep -q "box:" "$lavoro/errori"; then
  cat "$lavoro/errori" >&2
  fallito "the installed program showed boxes as $utente"
fi
grep -q '^entrato [0-9]' "$lavoro/uscita" || fallito "no login: $(cat "$lavoro/uscita")"
valore=$(echo "SELECT RAGIONESOCIALE FROM CLIFOR ORDER BY CODICE ROWS 1;" |
  FIREBIRD_LOCK="$demo/firebird-lock" isql-fb -q -user SYSDBA -password "$password" "$demo/archivi/demo/archivio.fdb")
grep -qF "$testo" <<<"$valore" || fallito "the saved edit is not in the archive: $valore"

# Two users of the machine's shared data directory, made as the README has the
# administrator make it: the demo laid out there by one, a saved edit by the other.
quendra-server-setup dati >/dev/null
usermod -a -G quendra "$utente"
usermod -a -G quendra "$secondo"
esito=0
come_utente "QUENDRA_DEMO_DATI=/var/lib/quendra timeout 20 quendra-demo" > "$lavoro/condivisa" 2>&1 || esito=$?
[ $esito -eq 124 ] || { cat "$lavoro/condivisa" >&2; fallito "quendra-demo on /var/lib/quendra ended by itself ($esito)"; }
testo="Salvato da $secondo $$"
if ! come "$secondo" "LD_LIBRARY_PATH=/usr/lib/quendra timeout 60 '$lavoro/ProgrammaDiProva' /var/lib/quendra ROSSI 1 16 salva '$testo'" \
  > "$lavoro/uscita2" 2> "$lavoro/errori2" || grep -q "box:" "$lavoro/errori2"; then
  cat "$lavoro/uscita2" "$lavoro/errori2" >&2
  fallito "$secondo could not work on the installation $utente laid out in /var/lib/quendra"
fi
valore=$(echo "SELECT RAGIONESOCIALE FROM CLIFOR ORDER BY CODICE ROWS 1;" |
  FIREBIRD_LOCK=/var/lib/quendra/firebird-lock isql-fb -q -user SYSDBA -password "$password" /var/lib/quendra/archivi/demo/archivio.fdb)
grep -qF "$testo" <<<"$valore" || fallito "$secondo's edit is not in the shared archive: $valore"
rm -rf /var/lib/quendra

# An outside function library against the installed quendra-dev alone.
cmake -DSORGENTE="$sorgenti/tests/pacchetto/libreria" -DDESTINAZIONE="$lavoro/esterna" -DPREFISSO=/usr \
  -DTIPO=RelWithDebInfo -DOPZIONI= -P "$sorgenti/tests/pacchetto/Installa.cmake"
[ -f "$lavoro/esterna/build/Esterna.so" ] || fallito "the outside library was not built"

# The server set-up, as the README has the administrator run it.
if [ -n "$server" ]; then
  rm -rf "$(dirname "$file_server")"
  sed -i "/^$alias_prova[[:space:]]*=/d" /etc/firebird/3.0/databases.conf
  quendra-server-setup server --alias "$alias_prova" --file "$file_server" > "$lavoro/server"
  cat "$lavoro/server"
  grep -qx "Nome Server=.*" "$lavoro/server" && grep -qx "Alias=$alias_prova" "$lavoro/server" ||
    fallito "the set-up printed no dati.ini"
  [ -f "$file_server" ] || fallito "the set-up made no $file_server"
  # Run again it changes nothing.
  quendra-server-setup server --alias "$alias_prova" --file "$file_server" >/dev/null
  [ "$(grep -c "^$alias_prova[[:space:]]*=" /etc/firebird/3.0/databases.conf)" -eq 1 ] ||
    fallito "the alias is registered twice"

  postazione=$casa/server
  come_utente "quendra-server-setup postazione --server '$server' --alias '$alias_prova' --dati '$postazione'"
  grep -qx "Alias=$alias_prova" "$postazione/user/dati.ini" || fallito "no dati.ini on the workstation"
  if come_utente "quendra-server-setup postazione --server '$server' --alias manca_$$" 2>/dev/null; then
    fallito "a missing alias passed the workstation's check"
  fi
  # The program on that workstation reaches the users database through the server: it
  # makes TABSCRIPT there (the suite's maintenance adds the rest; no login is possible yet).
  come_utente "QUENDRA_DATI='$postazione' LD_LIBRARY_PATH=/usr/lib/quendra timeout 20 '$lavoro/ProgrammaDiProva' '$postazione' NESSUNO" \
    > /dev/null 2>&1 || true
  tabelle=$(echo "SELECT COUNT(*) FROM RDB\$RELATIONS WHERE RDB\$RELATION_NAME = 'TABSCRIPT';" |
    isql-fb -q -user SYSDBA -password "$password" "$server:$alias_prova")
  grep -qw 1 <<<"$tabelle" || fallito "the program did not reach $server:$alias_prova: $tabelle"
  [ ! -e "$postazione/user/user.fdb" ] || fallito "a local users database was made beside dati.ini"
  sed -i "/^$alias_prova[[:space:]]*=/d" /etc/firebird/3.0/databases.conf
  rm -rf "$(dirname "$file_server")"
fi

# Removal: no file of the packages is left, the user's installation is.
apt-get purge -y -qq quendra quendra-demo quendra-dev >/dev/null
for percorso in /usr/lib/quendra /usr/share/quendra /usr/bin/quendra /usr/include/quendra /usr/lib/cmake/Quendra \
  /usr/share/applications/quendra.desktop; do
  [ ! -e "$percorso" ] || fallito "$percorso is left after the purge"
done
[ -e "$demo/user/user.fdb" ] || fallito "the purge took the user's demo installation"
echo "packages: built, installed, used by $utente, the outside library built${server:+, the server set up on $server}, purged"
