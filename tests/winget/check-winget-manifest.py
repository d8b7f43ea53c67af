#!/usr/bin/env python3
"""Checks the winget manifests that the build writes beside setup.exe.

  check-winget-manifest.py manifest DIR SETUP.EXE EXIT_CODES_HEADER [--signed]
      The three files of the set: their schema headers, types and versions, one package and
      version across them, the installer's settings, an expected return code for each of the
      setup's failure codes (product/ExitCodes.h, read on its own here), and the installer's
      architecture and SHA-256 against SETUP.EXE's bytes (--signed: which carry a signature).
  check-winget-manifest.py installed DIR
      Run inside a Wine prefix's environment (WINELOADER, WINEPREFIX) after an install: the
      Uninstall entry that the install wrote, read with the prefix's reg.exe, against the
      manifest's AppsAndFeaturesEntries (its key's name is the ProductCode).

Exit code 0 when every check holds, 1 with each failure on its own line, 77 when python3-yaml
is missing (the test is then skipped: tools/install-deps.sh installs it).
"""
import hashlib
import os
import re
import struct
import subprocess
import sys

try:
    import yaml
except ImportError:
    print("skipped: python3-yaml is missing (tools/install-deps.sh installs it)")
    sys.exit(77)

SCHEMA_VERSION = "1.6.0"
MANIFEST_TYPES = {  # file name ending -> (ManifestType, schema name)
    ".yaml": ("version", "version"),
    ".installer.yaml": ("installer", "installer"),
    ".locale.en-US.yaml": ("defaultLocale", "defaultLocale"),
}
# winget's ReturnResponse values (manifest.installer.1.6.0 schema).
RETURN_RESPONSES = {
    "packageInUse", "packageInUseByApplication", "installInProgress", "fileInUse",
    "missingDependency", "diskFull", "insufficientMemory", "invalidParameter", "noNetwork",
    "contactSupport", "rebootRequiredToFinish", "rebootRequiredForInstall", "rebootInitiated",
    "cancelledByUser", "alreadyInstalled", "downgrade", "blockedByPolicy", "systemNotSupported",
    "custom",
}
# Exit codes of ExitCodes.h that setup never ends with (the uninstaller's own).
REMOVAL_ONLY_CODES = {"ExitNotInstalled", "ExitDeclined"}
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def read_set(folder):
    """The three manifests of the folder, by ManifestType, with each file's first line."""
    installers = [f for f in os.listdir(folder) if f.endswith(".installer.yaml")]
    if len(installers) != 1:
        sys.exit(f"{folder}: {len(installers)} installer manifests, not one")
    package = installers[0][: -len(".installer.yaml")]
    manifests = {}
    for ending, (manifest_type, schema) in MANIFEST_TYPES.items():
        path = os.path.join(folder, package + ending)
        if not check(os.path.isfile(path), f"{path} is missing"):
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        header = f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{schema}." \
                 f"{SCHEMA_VERSION}.schema.json"
        check(text.splitlines()[0] == header,
              f"{path}: first line {text.splitlines()[0]!r}, not {header!r}")
        document = yaml.safe_load(text)
        check(document.get("ManifestType") == manifest_type,
              f"{path}: ManifestType {document.get('ManifestType')!r}, not {manifest_type!r}")
        check(document.get("ManifestVersion") == SCHEMA_VERSION,
              f"{path}: ManifestVersion {document.get('ManifestVersion')!r}")
        check(document.get("PackageIdentifier") == package,
              f"{path}: PackageIdentifier {document.get('PackageIdentifier')!r}, not {package!r}")
        manifests[manifest_type] = document
    return manifests


def exit_codes(header):
    """name -> number of each exit code that the header's enum defines."""
    with open(header, encoding="utf-8") as f:
        return {name: int(number)
                for name, number in re.findall(r"^\s*(Exit\w+)\s*=\s*(\d+)\s*,", f.read(), re.M)}


def pe_facts(path):
    """(architecture as winget names it, whether the file carries a signature)."""
    with open(path, "rb") as f:
        data = f.read()
    (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe_offset:pe_offset + 4] != b"PE\0\0":
        sys.exit(f"{path} is no PE file")
    (machine,) = struct.unpack_from("<H", data, pe_offset + 4)
    optional = pe_offset + 24
    (magic,) = struct.unpack_from("<H", data, optional)
    directories = optional + (96 if magic == 0x10B else 112)
    _, certificate_size = struct.unpack_from("<II", data, directories + 4 * 8)  # entry 4
    architecture = {0x14C: "x86", 0x8664: "x64", 0xAA64: "arm64"}.get(machine, hex(machine))
    return architecture, certificate_size > 0


def check_manifest_set(folder, setup, header, signed):
    manifests = read_set(folder)
    if set(manifests) != {"version", "installer", "defaultLocale"}:
        return
    version, installer, locale = (manifests[t] for t in ("version", "installer", "defaultLocale"))
    package_version = version.get("PackageVersion")
    check(isinstance(package_version, str) and package_version,
          f"PackageVersion {package_version!r} is no text (quote it, or 1.10 reads as 1.1)")
    for name, document in (("installer", installer), ("defaultLocale", locale)):
        check(document.get("PackageVersion") == package_version,
              f"the {name} manifest's PackageVersion {document.get('PackageVersion')!r} "
              f"differs from the version manifest's {package_version!r}")
    check(version.get("DefaultLocale") == locale.get("PackageLocale"),
          f"DefaultLocale {version.get('DefaultLocale')!r}, but the locale manifest is "
          f"{locale.get('PackageLocale')!r}")
    for field in ("Publisher", "PackageName", "License", "ShortDescription"):
        check(locale.get(field), f"the locale manifest has no {field}")

    for field, expected in (("InstallerType", "exe"), ("Scope", "machine"),
                            ("ElevationRequirement", "elevatesSelf")):
        check(installer.get(field) == expected,
              f"{field} {installer.get(field)!r}, not {expected!r}")
    switches = installer.get("InstallerSwitches") or {}
    for field, token in (("Silent", None), ("SilentWithProgress", None), ("Log", "<LOGPATH>"),
                         ("InstallLocation", "<INSTALLPATH>")):
        value = switches.get(field)
        check(isinstance(value, str) and value, f"InstallerSwitches has no {field}")
        if token and value:
            check(token in value, f"InstallerSwitches {field} {value!r} lacks {token}")

    # Every way setup can fail has a response; no code is declared that setup does not have.
    codes = exit_codes(header)
    expected = {number for name, number in codes.items()
                if number != 0 and name not in REMOVAL_ONLY_CODES}
    check(expected, f"{header} defines no exit codes")
    declared = {}
    for entry in installer.get("ExpectedReturnCodes") or []:
        code, response = entry.get("InstallerReturnCode"), entry.get("ReturnResponse")
        check(code not in declared, f"return code {code} is declared twice")
        check(response in RETURN_RESPONSES, f"return code {code}: no such response {response!r}")
        declared[code] = response
    check(set(declared) == expected,
          f"the expected return codes {sorted(declared)} are not setup's failure codes "
          f"{sorted(expected)} ({header})")

    entries = installer.get("AppsAndFeaturesEntries") or []
    if check(len(entries) == 1, f"{len(entries)} AppsAndFeaturesEntries, not one"):
        entry = entries[0]
        check(entry.get("DisplayVersion") == package_version,
              f"DisplayVersion {entry.get('DisplayVersion')!r}, PackageVersion "
              f"{package_version!r}")
        check(entry.get("Publisher") == locale.get("Publisher"),
              f"the entry's Publisher {entry.get('Publisher')!r}, the locale's "
              f"{locale.get('Publisher')!r}")
        check(entry.get("DisplayName") == locale.get("PackageName"),
              f"the entry's DisplayName {entry.get('DisplayName')!r}, the PackageName "
              f"{locale.get('PackageName')!r}")
        check(entry.get("ProductCode") and entry.get("ProductCode") == installer.get("ProductCode"),
              f"the entry's ProductCode {entry.get('ProductCode')!r}, the installer's "
              f"{installer.get('ProductCode')!r}")

    items = installer.get("Installers") or []
    if not check(len(items) == 1, f"{len(items)} Installers, not one"):
        return
    item = items[0]
    architecture, has_signature = pe_facts(setup)
    check(item.get("Architecture") == architecture,
          f"Architecture {item.get('Architecture')!r}, but {setup} is {architecture}")
    check(re.match(r"^https?://.+", str(item.get("InstallerUrl"))),
          f"InstallerUrl {item.get('InstallerUrl')!r}")
    with open(setup, "rb") as f:
        sha256 = hashlib.sha256(f.read()).hexdigest().upper()
    check(str(item.get("InstallerSha256")).upper() == sha256,
          f"InstallerSha256 {item.get('InstallerSha256')}, but {setup} hashes to {sha256}")
    if signed:
        check(has_signature, f"{setup} carries no signature: the hash is not the release's")
    print(f"{package_version} {architecture} {setup}: SHA-256 {sha256}"
          f"{' (signed)' if has_signature else ''}; return codes "
          + ", ".join(f"{code} {response}" for code, response in sorted(declared.items())))


def uninstall_entry(name):
    """The values (name -> data) of the Uninstall key NAME, read with the prefix's reg.exe."""
    loader = os.environ.get("WINELOADER", "wine")
    result = subprocess.run([loader, "reg", "query", f"{UNINSTALL_KEY}\\{name}"],
                            stdin=subprocess.DEVNULL, capture_output=True, text=True,
                            errors="replace")
    if result.returncode != 0:
        return None
    values = {}
    for line in result.stdout.splitlines():
        match = re.match(r"^\s+(.+?)\s{4}(REG_\w+)\s{4}(.*?)\r?$", line)
        if match:
            values[match.group(1)] = match.group(3)
    return values


def check_installed(folder):
    manifests = read_set(folder)
    installer = manifests.get("installer") or {}
    entries = installer.get("AppsAndFeaturesEntries") or [{}]
    entry = entries[0]
    product_code = entry.get("ProductCode")
    if not check(product_code, "the manifest has no ProductCode"):
        return
    values = uninstall_entry(product_code)
    if not check(values is not None,
                 f"the install wrote no Uninstall key named {product_code!r} (the ProductCode)"):
        return
    for field in ("DisplayName", "Publisher", "DisplayVersion"):
        check(values.get(field) == entry.get(field),
              f"the Uninstall entry's {field} is {values.get(field)!r}, the manifest says "
              f"{entry.get(field)!r}")
    print(f"Uninstall entry {product_code!r}: " +
          ", ".join(f"{field} {values.get(field)!r}"
                    for field in ("DisplayName", "Publisher", "DisplayVersion")) +
          " as the manifest says")


def main(arguments):
    if len(arguments) >= 4 and arguments[0] == "manifest":
        check_manifest_set(arguments[1], arguments[2], arguments[3], "--signed" in arguments[4:])
    elif len(arguments) == 2 and arguments[0] == "installed":
        check_installed(arguments[1])
    else:
        sys.exit(__doc__)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
