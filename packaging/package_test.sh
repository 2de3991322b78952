#!/usr/bin/env bash
# Builds the Debian package from the current build tree, unpacks it into a temporary root and
# checks what it installs as a user would meet it: the package's fields and files, the program
# (its version and one comparison), the desktop entry, the icons, the manual page and the
# documents. Every failed check is reported by name; the status is 1 when any failed.
#
# Usage, from the repository root:
#   packaging/package_test.sh <cpack> <CPackConfig.cmake> <version>
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 <cpack> <CPackConfig.cmake> <version>" >&2
  exit 2
fi
cpack=$1
config=$2
version=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# contains <what> <text> <expected>: the check named <what> wants <expected> inside <text>.
contains() {
  if [[ "$2" != *"$3"* ]]; then fail "$1: '$3' not found in: $2"; fi
}

# The package, as `make package` makes it, but written into the temporary folder.
if ! "$cpack" -G DEB --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
deb="$work/out/velmora_${version}-1_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
  echo "FAIL: package name: $(basename "$deb") not among: $(ls "$work/out")" >&2
  exit 1
fi

# Control fields: the version, and dependencies that dpkg-shlibdeps worked out (versioned
# libraries the program links) next to the plug-ins that Qt loads at run time.
contains "Package field" "$(dpkg-deb -f "$deb" Package)" "velmora"
contains "Version field" "$(dpkg-deb -f "$deb" Version)" "${version}-1"
depends=$(dpkg-deb -f "$deb" Depends)
for library in "libc6 (>=" "libstdc++6 (>=" "libqt6widgets6 (>=" "libqt6gui6" "libqt6core6" \
  "libzip" "libexpat1 (>=" "libdeflate0 (>=" "zlib1g (>=" "qt6-qpa-plugins"; do
  contains "Depends field" "$depends" "$library"
done
for field in Maintainer Section Description Homepage; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "$field field: empty"
done

# The files, all under /usr, and only the program in bin (no test or benchmark programs).
listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/bin/velmora ./usr/lib/velmora/window/velmora-window.so \
  ./usr/share/applications/velmora.desktop \
  ./usr/share/icons/hicolor/{16x16,32x32,48x48,256x256}/apps/velmora.png \
  ./usr/share/man/man1/velmora.1.gz \
  ./usr/share/doc/velmora/{README.md,LICENSE,copyright,changelog.Debian.gz} \
  ./usr/share/doc/velmora/docs/{window.png,messages.md} \
  ./usr/share/doc/velmora/examples/{many_comparisons.sh,sample.xlsx,sample.fods}; do
  grep -qxF "$path" <<<"$listing" || fail "package contents: $path missing"
done
outside=$(grep -v -e '^\./$' -e '^\./usr/' <<<"$listing")
[ -z "$outside" ] || fail "package contents: files outside /usr: $outside"
programs=$(grep '^\./usr/bin/.' <<<"$listing")
[ "$programs" = "./usr/bin/velmora" ] || fail "package contents: usr/bin holds $programs"

# No maintainer scripts: the window's module is loaded by path and needs no ldconfig, and a
# package without them leaves nothing behind ("rc") when it is removed.
scripts=$(dpkg-deb -I "$deb" | grep -oE '\b(preinst|postinst|prerm|postrm|triggers)\b' | sort -u)
[ -z "$scripts" ] || fail "maintainer scripts: $scripts"

# lintian finds no error in the package (warnings are allowed); skipped when it is not installed.
if command -v lintian >/dev/null; then
  lintian_out=$(lintian --no-tag-display-limit "$deb" 2>&1)
  errors=$(grep '^E:' <<<"$lintian_out")
  [ -z "$errors" ] || fail "lintian errors: $errors"
else
  echo "lintian is not installed: its check is skipped" >&2
fi

root="$work/root"
dpkg-deb -x "$deb" "$root" || {
  echo "FAIL: dpkg-deb -x could not unpack the package" >&2
  exit 1
}
program="$root/usr/bin/velmora"
contains "program is stripped" "$(file -b "$program")" ", stripped"

# The unpacked program runs with the system's libraries: its version (its help where it has no
# --version option), then one comparison.
help=$("$program" --help 2>&1) || fail "velmora --help: status $?: $help"
if grep -qE -- '(^|[ ,])--version([ ,]|$)' <<<"$help"; then
  version_out=$("$program" --version 2>&1) || fail "velmora --version: status $?: $version_out"
  contains "velmora --version" "$version_out" "$version"
else
  contains "velmora --help" "$help" "Usage:"
fi
mkdir "$work/tmp"
report="$work/report.xlsx"
run_out=$(TMPDIR="$work/tmp" "$program" examples/sample.xlsx 改訂前 改訂後 -o "$report" 2>&1) ||
  fail "comparison of examples/sample.xlsx: status $?: $run_out"
if [ -f "$report" ]; then
  contains "comparison report type" "$(file -b "$report")" "Microsoft Excel 2007+"
else
  fail "comparison of examples/sample.xlsx: no report at $report"
fi
contains "comparison run log" "$(cat "$work/tmp/velmora.log" 2>&1)" "$report に保存しました"

# The desktop entry is valid and starts the installed program with the installed icon.
desktop="$root/usr/share/applications/velmora.desktop"
if ! validation=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$validation" ]; then
  fail "desktop-file-validate: $validation"
fi
for line in "Exec=velmora %f" "Icon=velmora" "Terminal=false" "Categories=Office;Spreadsheet;"; do
  grep -qxF "$line" "$desktop" || fail "desktop entry: no line $line"
done
mime_types=$(sed -n 's/^MimeType=//p' "$desktop")
for type in application/vnd.openxmlformats-officedocument.spreadsheetml.sheet \
  application/vnd.ms-excel.sheet.macroEnabled.12; do
  contains "desktop entry MimeType" "$mime_types" "$type;"
done

for size in 16 32 48 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/velmora.png"
  contains "icon ${size}x${size}" "$(file -b "$icon")" "PNG image data, $size x $size, 8-bit/color RGBA"
done

# The manual page renders without complaint, has its sections and names every option of --help.
man_page="$root/usr/share/man/man1/velmora.1.gz"
if MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$man_page" >"$work/man.txt" 2>"$work/man.err"; then
  [ ! -s "$work/man.err" ] || fail "man -l warns: $(cat "$work/man.err")"
  manual=$(cat "$work/man.txt")
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" "RUN LOG" ENVIRONMENT FILES \
    EXAMPLES; do
    grep -qx "$section" <<<"$manual" || fail "manual page: no section $section"
  done
  for name in velmora.log velmora_old.log TMPDIR "$version"; do
    contains "manual page" "$manual" "$name"
  done
  # Phrases that man may break over lines: looked for in the text with its white space squeezed.
  flat=$(tr -s ' \n' '  ' <<<"$manual")
  for phrase in "default 0.1" "similarity ratio" "report written to"; do
    contains "manual page" "$flat" "$phrase"
  done
  grep -qx "SEE ALSO" <<<"$manual" || fail "manual page: no section SEE ALSO"
  # The exit statuses as the program gives them.
  for status in 0 1 2; do
    grep -qE "^ {7}$status( |\$)" <<<"$manual" || fail "manual page: exit status $status not described"
  done
  options=$(grep -oE -- '(^|[ ,])--?[A-Za-z][A-Za-z-]*' <<<"$help" | tr -d ' ,' | sort -u)
  [ -n "$options" ] || fail "velmora --help lists no options: $help"
  for option in $options; do
    grep -qE -- "(^|[ ,])$option([ ,=]|$)" <<<"$manual" ||
      fail "manual page: option $option missing"
  done
else
  fail "man -l $man_page: $(cat "$work/man.err")"
fi

for doc in README.md LICENSE copyright changelog.Debian.gz examples/many_comparisons.sh; do
  [ -s "$root/usr/share/doc/velmora/$doc" ] || fail "documents: $doc missing or empty"
done
contains "LICENSE" "$(cat "$root/usr/share/doc/velmora/LICENSE")" "MIT License"
copyright=$(cat "$root/usr/share/doc/velmora/copyright")
contains "copyright format" "$copyright" "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
contains "copyright licence" "$copyright" "License: Expat"
contains "changelog.Debian.gz" "$(zcat "$root/usr/share/doc/velmora/changelog.Debian.gz")" \
  "velmora (${version}-1)"
# Every examples/ script the README names is shipped beside it.
for example in $(grep -oE 'examples/[A-Za-z0-9_.-]+' "$root/usr/share/doc/velmora/README.md" | sort -u); do
  [ -e "$root/usr/share/doc/velmora/$example" ] || fail "README names $example, not shipped"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$deb") checked"
