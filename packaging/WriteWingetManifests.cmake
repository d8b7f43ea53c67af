# cmake -DSETUP=setup.exe -DSTAGED=DIR -DOUTPUT=DIR -DPACKAGE=ID -P WriteWingetManifests.cmake
# Writes the three winget manifests into OUTPUT from the ones staged at configure time, with the
# SHA-256 of SETUP as it is now (linked and signed).
file(SHA256 ${SETUP} LT_WINGET_SHA256)
string(TOUPPER ${LT_WINGET_SHA256} LT_WINGET_SHA256)
file(MAKE_DIRECTORY ${OUTPUT})
configure_file(${STAGED}/Manifest.version.yaml ${OUTPUT}/${PACKAGE}.yaml @ONLY)
configure_file(${STAGED}/Manifest.locale.en-US.yaml ${OUTPUT}/${PACKAGE}.locale.en-US.yaml @ONLY)
configure_file(${STAGED}/Manifest.installer.yaml ${OUTPUT}/${PACKAGE}.installer.yaml @ONLY)
