#!/usr/bin/env bash
# Lays out the release packages beside the content the game expects
# (everything in data/: Labyrinths\, Images\ and Palette.txt), with the
# labyrinth tool, the ReadMe and the authoring guide, and archives them:
#   out/Quorvel/ and out/Quorvel.zip                quorvel.exe and quorvel-tool.exe,
#                                                   cross-built into build-win/ when needed
#   out/quorvel-setup-VERSION.exe                   the same as an installer (NSIS's makensis)
#   out/quorvel-linux/ and out/quorvel-linux.tar.gz the native quorvel and quorvel-tool
#                                                   from build/, when that build is there, with
#                                                   quorvel.desktop, its icon and add-to-menu.sh
#   out/quorvel_VERSION_amd64.deb                   the same build as a Debian package
# The archives are portable; the installer and the package put a file
# "installed" beside the content, which makes the game keep the player's
# files in the player's own folders.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build-win/CMakeCache.txt ]; then
  cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build-win --target quorvel quorvel-tool -j2 >/dev/null
linux_exe=build/src/quorvel
linux_tool=build/tools/quorvel-tool
app_id=io.github.tavrin.quorvel

# One version for every package: the one the game says with --version.
version=$(sed -n 's/^const char VERSION_TEXT\[\] = "Quorvel \([0-9.]*\)\\n";$/\1/p' src/app/command_line.cpp)
if [ -z "$version" ]; then echo "package: no version in src/app/command_line.cpp" >&2; exit 1; fi
if ! grep -q "<release version=\"$version\"" packaging/linux/$app_id.metainfo.xml ||
   ! head -1 packaging/linux/changelog | grep -q "^quorvel ($version)"; then
  echo "package: the metainfo's and the changelog's newest release must be $version" >&2
  exit 1
fi

# The game's content, the same in every package: a new folder of data/ is in all of them.
copy_content() {   # folder
  cp -r data/. "$1/"
  rm -f "$1/.gitkeep"
}

lay_out() {   # folder, programs...
  local folder="out/$1"
  shift
  rm -rf "$folder"
  mkdir -p "$folder"
  cp "$@" "$folder/"
  copy_content "$folder"
}

rm -f out/Quorvel.zip
lay_out Quorvel build-win/src/quorvel.exe build-win/tools/quorvel-tool.exe
# Text for Notepad: CR LF line ends.
sed 's/\r*$/\r/' docs/ReadMe.txt > out/Quorvel/ReadMe.txt
sed 's/\r*$/\r/' docs/authoring.md > out/Quorvel/Authoring.txt
sed 's/\r*$/\r/' docs/Images.txt > out/Quorvel/Images-example.txt
(cd out && zip -qr Quorvel.zip Quorvel)
echo "package: out/Quorvel/ and out/Quorvel.zip"

# The installer holds what the zip holds, and the mark. Its uninstaller
# removes what it installed, file by file.
make_installer() {
  local stage=out/setup/Quorvel files=out/setup/files.nsh
  rm -rf out/setup out/quorvel-setup-*.exe
  mkdir -p out/setup
  cp -r out/Quorvel "$stage"
  : > "$stage/installed"
  {
    (cd "$stage" && find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|')
    (cd "$stage" && find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|')
  } > "$files"
  makensis -V2 -DVERSION="$version" -DSTAGE="$PWD/$stage" -DFILES="$PWD/$files" \
    -DOUTFILE="$PWD/out/quorvel-setup-$version.exe" packaging/windows/quorvel.nsi >/dev/null
  echo "package: out/quorvel-setup-$version.exe"
}
if command -v makensis >/dev/null; then
  make_installer
else
  echo "package: no makensis (Debian's nsis), so no installer" >&2
fi

if [ ! -f "$linux_exe" ]; then exit 0; fi

rm -f out/quorvel-linux.tar.gz
programs=("$linux_exe")
[ -f "$linux_tool" ] && programs+=("$linux_tool")
lay_out quorvel-linux "${programs[@]}"
cp docs/ReadMe-linux.txt out/quorvel-linux/ReadMe.txt
cp docs/authoring.md out/quorvel-linux/Authoring.md
cp docs/Images.txt out/quorvel-linux/Images-example.txt
cp packaging/linux/quorvel.desktop packaging/linux/add-to-menu.sh src/x11/quorvel.png out/quorvel-linux/
tar -C out -czf out/quorvel-linux.tar.gz quorvel-linux
echo "package: out/quorvel-linux/ and out/quorvel-linux.tar.gz"

# The Debian package: the game in /usr/games, the tool in /usr/bin, the
# content in /usr/share/games/quorvel; its dependencies are the libraries
# the two programs link.
make_deb() {
  local root=out/deb/root doc=out/deb/root/usr/share/doc/quorvel
  rm -rf out/deb out/quorvel_*_amd64.deb
  install -D -m 0755 "$linux_exe" "$root/usr/games/quorvel"
  install -D -m 0755 "$linux_tool" "$root/usr/bin/quorvel-tool"
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/games/quorvel" \
    "$root/usr/bin/quorvel-tool"
  mkdir -p "$root/usr/share/games/quorvel"
  copy_content "$root/usr/share/games/quorvel"
  : > "$root/usr/share/games/quorvel/installed"
  sed -e "s/^Icon=quorvel\$/Icon=$app_id/" -e '$a Keywords=maze;labyrinth;puzzle;' packaging/linux/quorvel.desktop \
    > out/deb/$app_id.desktop
  install -D -m 0644 out/deb/$app_id.desktop "$root/usr/share/applications/$app_id.desktop"
  install -D -m 0644 packaging/linux/$app_id.metainfo.xml "$root/usr/share/metainfo/$app_id.metainfo.xml"
  install -D -m 0644 src/x11/quorvel.png "$root/usr/share/icons/hicolor/48x48/apps/$app_id.png"
  mkdir -p "$root/usr/share/icons/hicolor/256x256/apps"
  convert src/x11/quorvel.png -filter Lanczos -resize 256x256 -strip \
    "PNG32:$root/usr/share/icons/hicolor/256x256/apps/$app_id.png"
  mkdir -p "$root/usr/share/man/man6" "$root/usr/share/man/man1" "$doc"
  gzip -9n < packaging/linux/quorvel.6 > "$root/usr/share/man/man6/quorvel.6.gz"
  gzip -9n < packaging/linux/quorvel-tool.1 > "$root/usr/share/man/man1/quorvel-tool.1.gz"
  gzip -9n < packaging/linux/changelog > "$doc/changelog.gz"
  install -m 0644 packaging/linux/copyright "$doc/copyright"
  install -m 0644 docs/ReadMe-linux.txt "$doc/ReadMe.txt"
  install -m 0644 docs/authoring.md "$doc/Authoring.md"
  install -m 0644 docs/Images.txt "$doc/Images-example.txt"
  chmod -R u=rwX,go=rX "$root/usr"

  # dpkg-shlibdeps wants a source package's control file to read.
  mkdir -p out/deb/debian
  printf 'Source: quorvel\n\nPackage: quorvel\nArchitecture: amd64\n' > out/deb/debian/control
  local depends
  depends=$(cd out/deb && dpkg-shlibdeps -O root/usr/games/quorvel root/usr/bin/quorvel-tool 2>/dev/null |
            sed -n 's/^shlibs:Depends=//p')
  if [ -z "$depends" ]; then echo "package: dpkg-shlibdeps found no dependencies" >&2; return 1; fi
  mkdir -p "$root/DEBIAN"
  cat > "$root/DEBIAN/control" <<EOF
Package: quorvel
Version: $version
Architecture: amd64
Maintainer: Tavrin <tavrin@users.noreply.github.com>
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Recommends: xfonts-75dpi
Section: games
Priority: optional
Homepage: https://tavrin.github.io/quorvel/
Description: first-person labyrinth game painted as pictures
 Pick a labyrinth, walk it with the arrow keys or W, A, S, D, look around
 with the mouse, slide along its walls and find the goal; the next labyrinth
 follows. Every labyrinth is a PNG or BMP picture, one pixel per cell: put
 your own in ~/.local/share/quorvel/Labyrinths. The game keeps your best
 times and best runs, and shows them as a ghost beside you.
 .
 quorvel-tool checks, decodes and generates labyrinths with the game's code.
EOF
  (cd "$root" && find usr -type f | sort | xargs md5sum) > "$root/DEBIAN/md5sums"
  chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
  dpkg-deb --root-owner-group -Zxz --build "$root" "out/quorvel_${version}_amd64.deb" >/dev/null
  echo "package: out/quorvel_${version}_amd64.deb"
}
if [ -f "$linux_tool" ] && command -v dpkg-shlibdeps >/dev/null; then
  make_deb
else
  echo "package: no quorvel-tool in build/ or no dpkg-shlibdeps (Debian's dpkg-dev), so no .deb" >&2
fi
