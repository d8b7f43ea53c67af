# Sourced with the build folder as $1: the environment of that build's own Wine prefix.
# Nothing here touches the real home folder or ~/.wine.
# LT_WINE_ARCH=win32 selects 32-bit Wine (inside the emulated machine, where 32-bit code
# runs); otherwise 64-bit Wine runs the x86_64 build.
lt_build=$(cd "$1" && pwd)
export WINEPREFIX="$lt_build/wineprefix"
if [ "${LT_WINE_ARCH:-win64}" = win32 ]; then
    export WINEARCH=win32
    export WINELOADER=/usr/lib/wine/wine
    export WINESERVER=/usr/lib/wine/wineserver32
else
    export WINEARCH=win64
    export WINELOADER=/usr/lib/wine/wine64
    export WINESERVER=/usr/lib/wine/wineserver64
fi
# Wine's own messages stay quiet unless LT_WINEDEBUG asks for some (the 32-bit tier keeps
# its errors, to tell why a run failed).
export WINEDEBUG=${LT_WINEDEBUG:--all}
export HOME="$lt_build/winehome"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LT_WINE_BUILD="$lt_build"
