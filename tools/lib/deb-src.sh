# Sourced by the scripts that build from Debian's own source packages, and by
# tools/fresh-machine.sh, which reads the system's apt sources too.
#
#   apt_deb_sources [APT FOLDER]
#
# prints the system's own "deb" entries of apt (in /etc/apt unless another
# folder is named), each as a deb822 stanza with a blank line after it: the
# stanzas of sources.list.d/*.sources whose Types name deb, as they stand, and
# each "deb" line of a one-line sources.list in that form, its [options] as
# fields.
#
#   ensure_deb_src PACKAGE
#
# makes `apt-get source PACKAGE` possible: when apt has no source entries, it
# adds a deb-src twin of each of the system's own Debian sources (the same
# URIs, suites and keys: no address is named here) in
# /etc/apt/sources.list.d/kx-deb-src.sources and updates apt's lists. Entries apt does not take are removed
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

apt_deb_sources() {
  local etc=${1:-/etc/apt} f
  for f in "$etc"/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types:([^\n]*[ \t])?deb([ \t]|\n|$)/' "$f"
  done
  [ -f "$etc/sources.list" ] || return 0
  # deb [option=value,value ...] URI SUITE [COMPONENT ...]; an option's
  # field is its name with each part capitalised, where deb822 does not name
  # it otherwise (arch, lang, target), and its values are separated by blanks.
  awk '{ sub(/#.*/, "") }
       $1 == "deb" {
         i = 2; options = ""
         if ($2 ~ /^\[/) {
           for (; i <= NF; i++) { options = options " " $i; if ($i ~ /\]$/) { i++; break } }
         }
         print "Types: deb"; print "URIs: " $i; print "Suites: " $(i + 1)
         components = ""
         for (j = i + 2; j <= NF; j++) components = components " " $j
         if (components != "") print "Components:" components
         gsub(/[][]/, " ", options)
         n = split(options, option, " ")
         for (k = 1; k <= n; k++) {
           at = index(option[k], "="); name = substr(option[k], 1, at - 1); value = substr(option[k], at + 1)
           gsub(/,/, " ", value)
           suffix = ""
           if (name ~ /[+-]$/) { suffix = name ~ /\+$/ ? "-Add" : "-Remove"; name = substr(name, 1, length(name) - 1) }
           if (name == "arch") field = "Architectures"
           else if (name == "lang") field = "Languages"
           else if (name == "target") field = "Targets"
           else {
             parts = split(name, part, "-"); field = ""
             for (p = 1; p <= parts; p++) field = field (p > 1 ? "-" : "") toupper(substr(part[p], 1, 1)) substr(part[p], 2)
           }
           print field suffix ": " value
         }
         print ""
       }' "$etc/sources.list"
}

ensure_deb_src() {
  if apt-get source --print-uris "$1" >/dev/null 2>&1; then
    return 0
  fi
  echo "adding deb-src entries for the system's own apt sources" >&2
  local list=/etc/apt/sources.list.d/kx-deb-src.sources tmp_list
  tmp_list=$(mktemp)
  # Every deb entry gets a deb-src twin.
  apt_deb_sources | awk 'BEGIN { RS = ""; FS = OFS = "\n"; ORS = "\n\n" }
    { for (i = 1; i <= NF; i++) if ($i ~ /^Types:/) $i = "Types: deb-src"; print }' >"$tmp_list"
  if [ -s "$tmp_list" ]; then install -m 644 "$tmp_list" "$list"; fi
  rm -f "$tmp_list"
  if ! apt-get update -qq >&2; then
    rm -f "$list"
    echo "apt does not take the deb-src entries; they are removed again" >&2
    return 1
  fi
}

# The files a .dsc names, each as "SHA-256 NAME": dsc_files DSC
dsc_files() {
  awk '/^Checksums-Sha256:/ { in_list = 1; next }
       /^[^ ]/ { in_list = 0 }
       in_list { print $1, $3 }' "$1"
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
  orig_name=$(dsc_files "$dsc" | awk '$2 ~ /\.orig\.tar\./ { print $2; exit }')
  debian_name=$(dsc_files "$dsc" | awk '$2 ~ /\.debian\.tar\./ { print $2; exit }')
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
    if [ "$(sha256sum "$folder/$name" | cut -d' ' -f1)" != "$(dsc_files "$dsc" | awk -v name="$name" '$2 == name { print $1 }')" ]; then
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
