#!/usr/bin/env bash
# Sets up what is missing, builds the program and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" release
bin="$root/build/release"
echo
echo "Built in $bin:"
for program in pictaro pictaro-probe morvane regtool; do
  found=$(find "$bin" -maxdepth 3 -type f -name "$program" -perm -u+x 2>/dev/null | head -n 1)
  [[ -n "$found" ]] && echo "  ${found#"$root"/}"
done
pictaro=$(find "$bin" -maxdepth 3 -type f -name pictaro -perm -u+x | head -n 1)
if [[ -n "$pictaro" ]]; then
  exec "$pictaro"
fi
echo "The window of the program is not built yet; pictaro-probe shows what the program reads:"
"$(find "$bin" -maxdepth 3 -type f -name pictaro-probe | head -n 1)" || true
