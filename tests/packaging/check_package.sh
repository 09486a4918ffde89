#!/usr/bin/env bash
# Builds the Debian package with cpack into a scratch folder, unpacks it with dpkg -x into a scratch root and
# checks what a desktop needs: the program on the path, a valid desktop entry whose Exec, Icon and Path
# resolve inside the package, AppStream metadata of the same id that appstreamcli accepts, the icon at every
# hicolor size, the udev rules and the help page the source tree has, the print templates the build made,
# the manual page (rendered by man without a warning), the copyright file and changelog, dependencies that
# name the package of every library the program links directly, and lintian without an error or a warning
# (its hardening checks too when the build is hardened, as scripts/package's is).
#
#   check_package.sh BUILD_DIR SOURCE_DIR VERSION
set -uo pipefail
build=$1 source=$2 version=$3

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack did not build the package" >&2
  exit 1
fi
shopt -s nullglob
debs=("$scratch"/out/vistrel_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
  echo "FAIL: expected one vistrel_*.deb, found: ${debs[*]:-none}" >&2
  exit 1
fi
deb=${debs[0]}
case $(basename "$deb") in
  "vistrel_${version}_$(dpkg --print-architecture).deb") ;;
  *) fail "package file name $(basename "$deb")" ;;
esac
[ "$(dpkg-deb -f "$deb" Package)" = vistrel ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)

root=$scratch/root
dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x" >&2; exit 1; }

# The program, and it runs from where it was unpacked.
program=$root/usr/bin/vistrel
if [ -x "$program" ]; then
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version 2>&1)
  [ "$out" = "vistrel $version" ] || fail "usr/bin/vistrel --version printed: $out"
else
  fail "usr/bin/vistrel missing or not executable"
fi

# The desktop entry.
app_id=example.vistrel.Vistrel
entry=$root/usr/share/applications/$app_id.desktop
if [ -f "$entry" ]; then
  # Silent: its hints count too (two main categories put the program in two menus).
  validation=$(desktop-file-validate "$entry" 2>&1)
  if [ $? -ne 0 ] || [ -n "$validation" ]; then
    fail "desktop-file-validate: $validation"
  fi
  key() { sed -n "s/^$1=//p" "$entry" | head -n 1; }
  exec_line=$(key Exec)
  [ -x "$root/usr/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is not the packaged program"
  [ "$(key Icon)" = vistrel ] || fail "Icon=$(key Icon)"
  [ "$(key Path)" = /usr/share/vistrel ] || fail "Path=$(key Path), expected /usr/share/vistrel"
  [ -d "$root$(key Path)" ] || fail "working folder $(key Path) not in the package"
  grep -q '^Name\[ja\]=' "$entry" || fail "no Japanese name"
  grep -q '^Comment\[ja\]=' "$entry" || fail "no Japanese comment"
  grep -Eq '^Categories=.*MedicalSoftware' "$entry" || fail "categories: $(key Categories)"
else
  fail "usr/share/applications/$app_id.desktop missing"
fi

# The AppStream metadata names the desktop entry, and its id is the entry's name.
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
if [ -f "$metainfo" ]; then
  grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"
  validation=$(appstreamcli validate --no-net "$metainfo" 2>&1)
  if [ $? -ne 0 ] || grep -Eq '^[EW]:' <<<"$validation"; then
    fail "appstreamcli validate: $validation"
  fi
else
  fail "usr/share/metainfo/$app_id.metainfo.xml missing"
fi

# The icon at every size of the hicolor theme, each a PNG of its size.
for size in 16 22 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/vistrel.png
  if [ ! -f "$icon" ]; then
    fail "icon ${size}x${size} missing"
    continue
  fi
  # PNG signature, then the IHDR chunk: width and height as big-endian 32-bit numbers at bytes 16 and 20.
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$(head -c 4 "$icon" | od -An -tx1 | tr -d ' ')" = 89504e47 ] || fail "icon ${size}: not a PNG"
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "icon ${size}x${size} is ${w}x${h}"
done

# The same picture as the windows' own icon.
cmp -s "$source/resources/bitmaps/128.png" "$root/usr/share/icons/hicolor/64x64/apps/vistrel.png" ||
  fail "the 64x64 icon is not the windows' icon (resources/bitmaps/128.png)"

# The udev rules and the help page that the source tree holds.
for rule in "$source"/packaging/udev/*.rules; do
  cmp -s "$rule" "$root/usr/lib/udev/rules.d/$(basename "$rule")" ||
    fail "udev rule $(basename "$rule") not installed under /usr/lib/udev/rules.d"
done
if [ -f "$source/Vistrel_Help/vistrel.html" ]; then
  cmp -s "$source/Vistrel_Help/vistrel.html" "$root/usr/share/vistrel/Vistrel_Help/vistrel.html" ||
    fail "help page not installed in /usr/share/vistrel/Vistrel_Help"
fi

# The print templates the build made, where the print command looks for them.
for template in 4pics 2pics 2pics_upper; do
  cmp -s "$build/templates/$template.xlsx" "$root/usr/share/vistrel/templates/$template.xlsx" ||
    fail "print template $template.xlsx not installed in /usr/share/vistrel/templates"
done

# The manual page, compressed, and man shows it without a warning.
page=$root/usr/share/man/man1/vistrel.1.gz
if [ -f "$page" ]; then
  gzip -t "$page" || fail "vistrel.1.gz is not gzip"
  shown=$(MANWIDTH=80 man --warnings -l "$page" 2>"$scratch/man.err")
  [ -s "$scratch/man.err" ] && fail "man --warnings: $(cat "$scratch/man.err")"
  for section in NAME SYNOPSIS OPTIONS ENVIRONMENT FILES; do
    grep -q "^$section" <<<"$shown" || fail "the manual page has no $section"
  done
  for option in --data-dir --camera-source --help --version VISTREL_DATA_DIR VISTREL_CAMERA_SOURCE; do
    grep -q -- "$option" <<<"$shown" || fail "the manual page does not tell of $option"
  done
else
  fail "usr/share/man/man1/vistrel.1.gz missing"
fi

# The copyright file in the machine-readable format, and the changelog of this version.
doc=$root/usr/share/doc/vistrel
head -n 1 "$doc/copyright" 2>/dev/null | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "usr/share/doc/vistrel/copyright missing or not machine-readable"
changelog_head=$(zcat "$doc/changelog.gz" 2>/dev/null | head -n 1)
[[ $changelog_head == "vistrel ($version) "* ]] ||
  fail "changelog.gz does not begin with version $version: $changelog_head"

# Every library the program links directly, and every one it loads itself once its window is up (FFmpeg's,
# named in the program as file names with their major version), comes from a package it depends on.
if [ -x "$program" ]; then
  dependency_names=" $(sed -E 's/\([^)]*\)//g; s/[ ,|]+/ /g' <<<"$depends") "
  grep -q ' fonts-noto-cjk ' <<<"$dependency_names" || fail "fonts-noto-cjk not a dependency"
  resolved=$(ldd "$program"; "$(command -v ldconfig || echo /sbin/ldconfig)" -p | awk '$NF ~ /^\// {print $1, "=>", $NF}')
  loaded=$(grep -aoE 'lib(av|sw)[a-z]+\.so\.[0-9]+' "$program" | sort -u)
  [ -n "$loaded" ] || fail "the program names none of FFmpeg's libraries to load"
  # Linked, they (and OpenCV's camera and file codecs) would map about ninety libraries before the first
  # window: FFmpeg's are loaded after it, OpenCV's not at all.
  early=$(objdump -p "$program" | awk '/NEEDED/ && $2 ~ /^lib(av|sw|postproc|opencv_videoio|opencv_imgcodecs)/ {print $2}')
  [ -z "$early" ] || fail "the program links $(echo $early) at start"
  for needed in $(objdump -p "$program" | awk '/NEEDED/ {print $2}') $loaded; do
    path=$(awk -v n="$needed" '$1 == n && $2 == "=>" {print $3; exit}' <<<"$resolved")
    if [ -z "$path" ] || [ "$path" = "not" ]; then
      fail "$needed not found on this system"
      continue
    fi
    # /lib and /usr/lib are one folder on Debian 12; the package names the library under either.
    owner=
    for candidate in "$path" "${path#/usr}" "/usr$path"; do
      owner=$(dpkg -S "$candidate" 2>/dev/null | grep -v '^diversion' | head -n 1 | cut -d: -f1)
      [ -n "$owner" ] && break
    done
    if [ -z "$owner" ]; then
      fail "no package owns $needed"
    elif ! grep -q " $owner " <<<"$dependency_names"; then
      fail "$needed comes from $owner, which is not in Depends: $depends"
    fi
  done
fi

# lintian, pedantic: no error, no warning, and of its hardening notes none for the hardened build
# (VISTREL_HARDENING, scripts/package). The everyday build has RELRO and PIE from the compiler's defaults but
# neither BIND_NOW nor _FORTIFY_SOURCE, which lintian notes without warning; only there are they let pass.
lintian_args=(-EvIL +pedantic)
if grep -q '^VISTREL_HARDENING:BOOL=ON' "$build/CMakeCache.txt"; then
  lintian_args+=(--fail-on error,warning,info)
else
  lintian_args+=(--fail-on error,warning --suppress-tags hardening-no-fortify-functions,hardening-no-bindnow)
fi
if ! lintian "${lintian_args[@]}" "$deb" >"$scratch/lintian.log" 2>&1; then
  fail "lintian: $(grep -E '^[EWI]:' "$scratch/lintian.log" || cat "$scratch/lintian.log")"
fi

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed; package contents:" >&2
  dpkg-deb -c "$deb" >&2
  exit 1
fi
echo "package $(basename "$deb") checked"
