#!/bin/bash
# The manifests and version resources of both programs, read back from the built files under
# Wine: every entry the programs rely on, and one version everywhere.
#   manifest_test.sh <probe.exe> <version> <program> <execution level> [<program> <level> ...]
set -u
. "$(dirname "$0")/session.sh"
probe=$1 version=$2
shift 2
wine_session_start || exit 1
failures=0
while [ $# -ge 2 ]; do
    program=$1 level=$2
    shift 2
    name=$(basename "$program")
    timeout 60 wine "$probe" manifest "$program" > "$WINE_SESSION_DIR/manifest.xml" ||
        { echo "FAIL: $name has no manifest"; failures=$((failures + 1)); continue; }
    python3 - "$WINE_SESSION_DIR/manifest.xml" "$name" "$level" "$version" <<'PY' || failures=$((failures + 1))
import sys
import xml.etree.ElementTree as ET

path, name, level, version = sys.argv[1:]
v1 = "{urn:schemas-microsoft-com:asm.v1}"
v3 = "{urn:schemas-microsoft-com:asm.v3}"
compat = "{urn:schemas-microsoft-com:compatibility.v1}"
ws2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
ws2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
failed = []
def check(what, ok):
    print(("ok: " if ok else "FAIL: ") + name + ": " + what)
    if not ok:
        failed.append(what)

root = ET.parse(path).getroot()
check("the root is an assembly of manifest version 1.0",
      root.tag == v1 + "assembly" and root.get("manifestVersion") == "1.0")
identity = root.find(v1 + "assemblyIdentity")
check("its identity carries the version " + version, identity is not None and identity.get("version") == version)
systems = {e.get("Id") for e in root.iter(compat + "supportedOS")}
for system, guid in [("Vista", "{e2011457-1546-43c5-a5fe-008deee3d3f0}"),
                     ("7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"),
                     ("8", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"),
                     ("8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"),
                     ("10 and 11", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}")]:
    check("supports Windows " + system, guid in systems)
awareness = [e.text.strip() for e in root.iter(ws2016 + "dpiAwareness")]
check("per-monitor DPI awareness, version 2 first",
      len(awareness) == 1 and awareness[0].replace(" ", "").split(",")[0] == "PerMonitorV2")
aware = [e.text.strip() for e in root.iter(ws2005 + "dpiAware")]
check("the older dpiAware fallback", aware == ["true/pm"])
controls = [e for e in root.iter(v1 + "assemblyIdentity") if e.get("name") == "Microsoft.Windows.Common-Controls"]
check("common controls version 6",
      len(controls) == 1 and controls[0].get("version") == "6.0.0.0"
      and controls[0].get("publicKeyToken") == "6595b64144ccf1df" and controls[0].get("type") == "win32")
levels = [e.get("level") for e in root.iter(v3 + "requestedExecutionLevel")]
check("execution level " + level, levels == [level])
sys.exit(1 if failed else 0)
PY
    actual=$(timeout 60 wine "$probe" version "$program" | tr -d '\r' | grep -E '^(FileVersion|ProductVersion)')
    expected="FileVersion ${version}
ProductVersion ${version}
FileVersion \"${version}\"
ProductVersion \"${version}\""
    if [ "$actual" = "$expected" ]; then echo "ok: $name: version resource $version"; else
        echo "FAIL: $name: version resource: $actual"; failures=$((failures + 1)); fi
done
[ "$failures" -eq 0 ] && echo "all passed" || echo "$failures failure(s)"
[ "$failures" -eq 0 ]
