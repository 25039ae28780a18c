# Sourced by the scripts that build from Debian's own source packages.
#
#   ensure_deb_src PACKAGE
#
# makes `apt-get source PACKAGE` possible: when apt has no source entries, it
# adds a deb-src twin of each of the system's own Debian sources (the same
# URIs, suites and keys: no address is named here) in
# /etc/apt/sources.list.d/kx-deb-src.sources (and .list for a one-line
# sources.list) and updates apt's lists. Entries apt does not take are removed
# again, and it fails.
#
#   fetch_debian_source PACKAGE VERSION FOLDER LOG
#
# downloads PACKAGE's source package into FOLDER and unpacks it into
# FOLDER/src. Every file is checked against the SHA-256 that the .dsc names
# (apt has checked the .dsc against the archive's signed index). Where the
# archive serves the .dsc and the orig tarball but not the debian tarball, the
# orig tarball is unpacked alone, and this is said. A missing .dsc or orig
# tarball, a wrong checksum or another upstream version fails with a message.
# FOLDER/form then reads "debian" or "orig". KX_DEB_SRC_FORM=orig takes the
# orig form even where the debian tarball is served, so that both forms can
# be built on one machine; the builds regenerate what Debian's patches make
# stale in the debian form (see debian_autoreconf).

ensure_deb_src() {
  if apt-get source --print-uris "$1" >/dev/null 2>&1; then
    return 0
  fi
  echo "adding deb-src entries for the system's own apt sources" >&2
  local list=/etc/apt/sources.list.d/kx-deb-src.sources tmp_list f
  tmp_list=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # Every stanza whose Types are only "deb" gets a deb-src twin.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[ \t]*deb[ \t]*(\n|$)/ { sub(/Types:[ \t]*deb/, "Types: deb-src"); print }' "$f" >>"$tmp_list"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[ \t]*deb[ \t]\+/deb-src /p' /etc/apt/sources.list >"${list%.sources}.list"
  fi
  if [ -s "$tmp_list" ]; then install -m 644 "$tmp_list" "$list"; fi
  rm -f "$tmp_list"
  if ! apt-get update -qq >&2; then
    rm -f "$list" "${list%.sources}.list"
    echo "apt does not take the deb-src entries; they are removed again" >&2
    return 1
  fi
}

# The SHA-256 that the .dsc gives for file name: dsc_sha256 DSC NAME
dsc_sha256() {
  awk -v name="$2" '/^Checksums-Sha256:/ { in_list = 1; next }
                    /^[^ ]/ { in_list = 0 }
                    in_list && $3 == name { print $1 }' "$1"
}

fetch_debian_source() {
  local package=$1 version=$2 folder=$3 log=$4
  mkdir -p "$folder"
  ensure_deb_src "$package" || return 1
  # apt exits non-zero when one file of the package is missing; what it got
  # is looked at below.
  (cd "$folder" && apt-get source --download-only -qq "$package") >"$log" 2>&1 || true
  local dsc
  dsc=$(find "$folder" -maxdepth 1 -name "${package}_*.dsc" | head -n 1)
  if [ -z "$dsc" ]; then
    cat "$log" >&2
    echo "Debian's archive did not serve the .dsc of $package" >&2
    return 1
  fi
  local orig_name debian_name
  orig_name=$(awk '/^Checksums-Sha256:/ { f = 1; next } /^[^ ]/ { f = 0 } f { print $3 }' "$dsc" | grep '\.orig\.tar\.' | head -n 1)
  debian_name=$(awk '/^Checksums-Sha256:/ { f = 1; next } /^[^ ]/ { f = 0 } f { print $3 }' "$dsc" | grep '\.debian\.tar\.' | head -n 1)
  case "$orig_name" in
    "${package}_${version}"*) ;;
    *)
      echo "$package's source is $orig_name, not upstream version $version" >&2
      return 1
      ;;
  esac
  if [ ! -f "$folder/$orig_name" ]; then
    cat "$log" >&2
    echo "Debian's archive did not serve $orig_name, the orig tarball of $package" >&2
    return 1
  fi
  local name
  for name in "$orig_name" "$debian_name"; do
    [ -n "$name" ] && [ -f "$folder/$name" ] || continue
    if [ "$(sha256sum "$folder/$name" | cut -d' ' -f1)" != "$(dsc_sha256 "$dsc" "$name")" ]; then
      echo "$name does not have the SHA-256 that $(basename "$dsc") names" >&2
      return 1
    fi
  done
  local why=
  case ${KX_DEB_SRC_FORM:-} in
    '') ;;
    orig) why="KX_DEB_SRC_FORM=orig" ;;
    *)
      echo "KX_DEB_SRC_FORM is '$KX_DEB_SRC_FORM': it takes 'orig' or nothing" >&2
      return 1
      ;;
  esac
  if [ -z "$debian_name" ] || [ ! -f "$folder/$debian_name" ]; then
    why="Debian's archive did not serve ${debian_name:-the debian tarball} of $package"
  fi
  if [ -z "$why" ]; then
    dpkg-source -x "$dsc" "$folder/src" >>"$log" 2>&1 || {
      tail -n 20 "$log" >&2
      echo "dpkg-source could not unpack $(basename "$dsc")" >&2
      return 1
    }
    echo debian >"$folder/form"
  else
    echo "$why: building $package from $orig_name alone, checked against $(basename "$dsc")" >&2
    mkdir -p "$folder/src"
    tar -xf "$folder/$orig_name" -C "$folder/src" --strip-components=1
    echo orig >"$folder/form"
  fi
}

# debian_autoreconf FOLDER: in the debian form, regenerates the autotools'
# output (configure, Makefile.in, aclocal.m4) from its input with this
# system's autoconf and automake, as Debian's own build does (dh_autoreconf
# runs `autoreconf -f -i`): a Debian patch that changes configure.ac or an
# .m4 file leaves the shipped output older than its input, and make would then
# call the automake version that made it, which Debian 12 lacks. The orig form
# is built as it comes.
debian_autoreconf() {
  (cd "$1" && autoreconf -f -i)
}
