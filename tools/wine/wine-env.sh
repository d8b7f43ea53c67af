# Sourced with the build folder as $1: the environment of that build's own Wine prefix.
# Nothing here touches the real home folder or ~/.wine.
lt_build=$(cd "$1" && pwd)
export WINEPREFIX="$lt_build/wineprefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINELOADER=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
export HOME="$lt_build/winehome"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LT_WINE_BUILD="$lt_build"
