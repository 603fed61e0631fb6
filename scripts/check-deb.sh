#!/usr/bin/env bash
# Builds the Debian package (cpack -G DEB in BUILD_DIR, default build/) and
# checks it in a throw-away root:
#   - with a running container engine (docker info answers): a clean Debian 12
#     container installs the package with apt (dependencies from the archive),
#     runs lumidesk-batch on a generated sample, removes and purges it;
#   - otherwise, as root with debootstrap (installed when missing) and the
#     network: a clean Debian 12 root made by debootstrap (kept as a tarball in
#     /var/tmp between runs, unpacked fresh each time) installs the package with
#     apt in a chroot, runs both programs as a member of the program's group,
#     opens the manual pages, completes a command, then removes and purges it;
#   - otherwise (no root file system to install into): the package's files are
#     unpacked with dpkg-deb -x into a temporary root, its maintainer scripts
#     run there without chroot (DPKG_ROOT, under fakeroot), and the unpacked
#     lumidesk-batch and lumidesk-thumbnailer run from it on a generated
#     sample. The declared dependencies are listed; they are not installed.
# The script says which of the two it did.
#   bash scripts/check-deb.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
[ -x "$build/qrfgen" ] || { echo "check-deb: build first (bash scripts/build.sh)" >&2; exit 1; }

echo "== cpack -G DEB"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/lumidesk_*.deb | head -n 1)
echo "$deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends

work=$(mktemp -d /tmp/lumidesk_deb_XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/qrfgen" qrf "$work/Sample.qrf" --scene patches >/dev/null

failures=0
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi; }

if command -v docker >/dev/null && timeout 20 docker info --format '{{.ServerVersion}}' >/dev/null 2>&1; then
  echo "== mode: clean Debian 12 container (docker)"
  cp "$deb" "$work/lumidesk.deb"
  docker run --rm -v "$work:/work" debian:12 sh -ec '
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /work/lumidesk.deb >/dev/null
    test -w /etc/lumidesk/machine.ini || true
    stat -c "%a %G %n" /etc/lumidesk /etc/lumidesk/machine.ini
    useradd -m -G lumidesk photo
    su photo -c "lumidesk-batch /work/Sample.qrf -o /tmp/out && test -s /tmp/out/Sample.jpg"
    su photo -c "lumidesk-thumbnailer -s 256 /work/Sample.qrf /tmp/thumb.png && test -s /tmp/thumb.png"
    man -w lumidesk lumidesk-batch
    echo "[Settings]" >> /etc/lumidesk/machine.ini
    apt-get remove -y -qq lumidesk >/dev/null
    grep -q Settings /etc/lumidesk/machine.ini
    apt-get purge -y -qq lumidesk >/dev/null
    test ! -e /etc/lumidesk/machine.ini
    test -d /home/photo
  ' && echo "ok: installed, ran, removed, purged" || failures=$((failures + 1))
elif [ "$(id -u)" -eq 0 ] && [ "${LUMIDESK_DEB_NO_CHROOT:-0}" != 1 ] && \
     { command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null 2>&1; }; then
  echo "== mode: clean Debian 12 root (debootstrap) with apt in a chroot"
  cache=${LUMIDESK_DEB12_TARBALL:-/var/tmp/lumidesk-debian12-minbase.tar}
  mirror=$(sed -n 's/^URIs: *\(http[^ ]*debian\)$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
  mirror=${mirror:-http://deb.debian.org/debian}
  if [ ! -s "$cache" ]; then
    echo "making the clean root once (debootstrap bookworm from $mirror; a few minutes)"
    debootstrap --variant=minbase bookworm "$work/boot" "$mirror" >"$work/debootstrap.log" 2>&1 \
      || { tail -n 20 "$work/debootstrap.log"; echo "FAILED: debootstrap"; exit 1; }
    tar -C "$work/boot" -cf "$cache.part" . && mv "$cache.part" "$cache"
    rm -rf "$work/boot"
  fi
  root="$work/root"
  mkdir -p "$root"
  tar -C "$root" -xf "$cache"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  cp "$deb" "$root/tmp/lumidesk.deb"
  cp "$work/Sample.qrf" "$root/tmp/Sample.qrf"
  mount -t proc proc "$root/proc"
  trap 'umount "$root/proc" 2>/dev/null; rm -rf "$work"' EXIT
  in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive sh -ec "$1"; }
  check "apt installs the package and its dependencies" in_root \
    'apt-get update -qq && apt-get install -y -qq /tmp/lumidesk.deb man-db bash-completion >/tmp/apt.log 2>&1 || { tail -n 30 /tmp/apt.log; exit 1; }'
  check "machine.ini made writable for the group lumidesk, not for others" in_root \
    'test "$(stat -c "%a %G" /etc/lumidesk /etc/lumidesk/machine.ini)" = "2775 lumidesk
664 lumidesk"'
  check "the program is in the menu with its icon" in_root \
    'grep -q "^Exec=lumidesk" /usr/share/applications/lumidesk.desktop && grep -q "^Icon=lumidesk" /usr/share/applications/lumidesk.desktop && test -s /usr/share/icons/hicolor/scalable/apps/lumidesk.svg'
  check ".qrf files are known by their magic bytes" in_root \
    'test -s /usr/share/mime/image/x-orvel-qrf.xml && grep -aq "image/x-orvel-qrf" /usr/share/mime/magic'
  in_root 'useradd -m -G lumidesk photo'
  check "lumidesk-batch develops the sample as a group member" in_root \
    'su photo -c "cd && lumidesk-batch /tmp/Sample.qrf -o out && test -s out/Sample.jpg"'
  check "lumidesk-batch found the installed Setting folder" in_root \
    'su photo -c "cd && lumidesk-batch /tmp/Sample.qrf -o out2 2>&1 >/dev/null" | { ! grep -q "note:"; }'
  check "the thumbnailer writes a picture into the freedesktop cache layout" in_root \
    'su photo -c "mkdir -p ~/.cache/thumbnails/normal && lumidesk-thumbnailer -s 128 /tmp/Sample.qrf ~/.cache/thumbnails/normal/x.png && test -s ~/.cache/thumbnails/normal/x.png"'
  check "a truncated raw file gives the thumbnailer an error status and no picture" in_root \
    'head -c 5000 /tmp/Sample.qrf >/tmp/bad.qrf && ! su photo -c "lumidesk-thumbnailer -s 128 /tmp/bad.qrf /tmp/bad.png" && test ! -e /tmp/bad.png'
  check "the manual pages open" in_root 'man -P cat lumidesk-batch >/dev/null 2>&1 && man -w lumidesk >/dev/null'
  cat >"$root/tmp/complete.sh" <<'COMPLETE'
. /usr/share/bash-completion/bash_completion
_completion_loader lumidesk-batch
COMP_WORDS=(lumidesk-batch --fo); COMP_CWORD=1; COMP_LINE="lumidesk-batch --fo"; COMP_POINT=${#COMP_LINE}
_lumidesk_batch lumidesk-batch --fo lumidesk-batch
printf '%s\n' "${COMPREPLY[@]}" | grep -qx -- --format
COMP_WORDS=(lumidesk-batch --format ti); COMP_CWORD=2; COMPREPLY=()
_lumidesk_batch lumidesk-batch ti --format
printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | grep -qx -- 'tiff tiff16 '
COMPLETE
  check "completion offers the options of lumidesk-batch and their values" in_root 'bash /tmp/complete.sh'
  in_root 'echo "[Settings]" >> /etc/lumidesk/machine.ini'
  check "remove keeps machine.ini and the user's files" in_root \
    'apt-get remove -y -qq lumidesk >/dev/null 2>&1 && grep -q Settings /etc/lumidesk/machine.ini && test -s /home/photo/out/Sample.jpg'
  check "purge removes machine.ini and leaves the home folder" in_root \
    'apt-get purge -y -qq lumidesk >/dev/null 2>&1 && test ! -e /etc/lumidesk/machine.ini && test -d /home/photo/out'
else
  echo "== mode: no container engine or chroot available; dpkg-deb -x into a temporary root (no chroot)"
  root="$work/root"
  control="$work/control"
  mkdir -p "$root/etc" "$work/home"
  dpkg-deb -x "$deb" "$root"
  dpkg-deb -e "$deb" "$control"
  printf 'root:x:0:\n' >"$root/etc/group"
  printf 'root:*::\n' >"$root/etc/gshadow"
  for f in usr/bin/lumidesk usr/bin/lumidesk-batch usr/bin/lumidesk-thumbnailer \
           usr/share/lumidesk/Setting/ExtParameters.bin usr/share/lumidesk/Setting/localizeBatch.def \
           usr/share/applications/lumidesk.desktop usr/share/mime/packages/lumidesk.xml \
           usr/share/thumbnailers/lumidesk.thumbnailer usr/share/metainfo/lumidesk.metainfo.xml \
           usr/share/icons/hicolor/scalable/apps/lumidesk.svg usr/share/icons/hicolor/48x48/apps/lumidesk.png \
           usr/share/man/man1/lumidesk.1.gz usr/share/man/man1/lumidesk-batch.1.gz \
           usr/share/bash-completion/completions/lumidesk-batch; do
    check "packaged: /$f" test -e "$root/$f"
  done
  check "the package carries no machine.ini and no user file" \
    test -z "$(dpkg-deb -c "$deb" | grep -E 'machine\.ini|recollection\.dat' || true)"
  # Dependencies the unpacked programs need are present on this machine.
  check "every library of the programs resolves" \
    sh -c "! ldd '$root/usr/bin/lumidesk-batch' '$root/usr/bin/lumidesk-thumbnailer' | grep -q 'not found'"

  # Maintainer scripts in the temporary root.
  check "postinst configure" fakeroot sh -c "DPKG_ROOT='$root' sh '$control/postinst' configure && \
    stat -c '%a %g' '$root/etc/lumidesk' '$root/etc/lumidesk/machine.ini' >'$work/modes'"
  gid=$(sed -n 's/^lumidesk:[^:]*:\([0-9]*\):.*/\1/p' "$root/etc/group")
  check "group lumidesk made" test -n "$gid"
  check "folder 2775 and file 0664 for the group" test "$(cat "$work/modes" 2>/dev/null)" = "2775 $gid
664 $gid"
  echo '[Settings]' >"$root/etc/lumidesk/machine.ini"
  DPKG_ROOT="$root" fakeroot sh "$control/postinst" configure
  check "a second configure keeps machine.ini" grep -q Settings "$root/etc/lumidesk/machine.ini"
  DPKG_ROOT="$root" sh "$control/postrm" remove
  check "remove keeps machine.ini" grep -q Settings "$root/etc/lumidesk/machine.ini"
  DPKG_ROOT="$root" sh "$control/postrm" purge
  check "purge removes machine.ini" test ! -e "$root/etc/lumidesk/machine.ini"

  # The unpacked programs, with no environment variable naming a folder.
  env -i HOME="$work/home" PATH=/usr/bin:/bin "$root/usr/bin/lumidesk-batch" "$work/Sample.qrf" -o "$work/out" \
    >"$work/batch.out" 2>"$work/batch.err" || true
  check "lumidesk-batch developed the sample" test -s "$work/out/Sample.jpg"
  check "lumidesk-batch found /usr/share/lumidesk/Setting of its root" sh -c "! grep -q 'note:' '$work/batch.err'"
  command -v djpeg >/dev/null && check "the JPEG decodes" sh -c "djpeg '$work/out/Sample.jpg' >/dev/null"
  env -i HOME="$work/home" PATH=/usr/bin:/bin "$root/usr/bin/lumidesk-thumbnailer" -s 256 "$work/Sample.qrf" \
    "$work/thumb.png" || true
  check "lumidesk-thumbnailer drew the sample" sh -c "file '$work/thumb.png' | grep -q 'PNG image data, 256 x 170'"
  check "nothing written into the home folder" test -z "$(ls -A "$work/home")"
  check "lumidesk-batch(1) opens" sh -c "man -l '$root/usr/share/man/man1/lumidesk-batch.1.gz' >/dev/null"
fi
if [ $failures -eq 0 ]; then echo "check-deb: all checks passed"; else echo "check-deb: $failures checks failed"; exit 1; fi
