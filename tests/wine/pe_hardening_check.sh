#!/usr/bin/env bash
# Every program and DLL of the Windows ZIP asks Windows for ASLR with 64-bit
# entropy and DEP (the DllCharacteristics of its PE header), and its code
# checks its stack canaries. The ZIP's files are stripped, so the canaries are
# looked for in the same files of the build folder, which keep their symbols:
# functions that call __stack_chk_fail.
#   pe_hardening_check.sh <objdump> <ZIP> <build folder>
set -euo pipefail
objdump=$1
zip=$2
build=$3

# The GCC runtime comes built from Debian's mingw-w64 packages, which are
# compiled without a stack protector; only a rebuild of the compiler could
# change that. They do have ASLR and DEP, which are checked as for the rest.
without_stack_protector="libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"

failures=0
checked=0
while IFS= read -r -d '' file; do
    name=$(basename "$file")
    checked=$((checked + 1))
    # The flags' names follow the DllCharacteristics line, one a line. awk
    # reads to the end, so that objdump never writes into a closed pipe.
    flags=$("$objdump" -p "$file" | awk '
        /^DllCharacteristics/ { inside = 1; next }
        inside && /^\t+[A-Z_]+$/ { gsub(/\t/, ""); printf "%s ", $0; next }
        { inside = 0 }')
    missing=
    for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
        [[ " $flags" == *" $flag "* ]] || missing+=" $flag"
    done
    canaries=unchecked
    if [[ " $without_stack_protector " != *" $name "* ]]; then
        # Not CPack's staging copies, which are stripped too.
        original=$(find "$build" -name _CPack_Packages -prune -o -name "$name" -print -quit)
        if [ -z "$original" ]; then
            missing+=" (no $name in the build folder to look for canaries in)"
        else
            canaries=$("$objdump" -d "$original" | grep -c 'call.*<__stack_chk_fail>' || true)
            [ "$canaries" -gt 0 ] || missing+=" stack-protector"
        fi
    fi
    printf '%-24s %s(canary checks: %s)\n' "$name" "$flags" "$canaries"
    if [ -n "$missing" ]; then
        echo "FAIL: $name lacks$missing"
        failures=$((failures + 1))
    fi
done < <(find "$work" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0 | sort -z)

if [ "$checked" -eq 0 ]; then
    echo "FAIL: no program or DLL in $zip"
    exit 1
fi
if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "ok: $checked programs and DLLs with ASLR (high entropy) and DEP, and stack canaries except in the GCC runtime"
