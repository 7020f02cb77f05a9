#!/usr/bin/env bash
# windows_imports_test.sh OBJDUMP PROGRAM
# The Windows program needs nothing beside it: every DLL it imports is one of the system's
# own (no C++ runtime, no threads library, no toolkit).
set -euo pipefail
objdump=$1 program=$2
imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
[ -n "$imports" ] || { echo "FAIL: no imports read from $program" >&2; exit 1; }
system="advapi32.dll comctl32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleacc.dll"
system+=" oleaut32.dll shell32.dll user32.dll version.dll"
for dll in $imports; do
  case " $system " in
    *" $dll "*) ;;
    *) echo "FAIL: $(basename "$program") needs $dll beside it" >&2; exit 1 ;;
  esac
done
echo "$(basename "$program") imports only the system's DLLs:" $imports
