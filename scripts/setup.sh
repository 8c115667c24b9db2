# Sourced by scripts/run and scripts/test: installs the Debian packages that
# are missing from the lists named (scripts/packages.txt by default). As root
# it runs apt-get for just those; as another user it prints the one apt-get
# line needed and stops, so that nothing is built half-way.
#
# A line "PACKAGE COMMAND" counts as present when COMMAND is on the PATH
# although PACKAGE is not installed: npm comes with other builds of nodejs
# (which conflict with Debian's npm package) as well as from Debian.
deruvive_missing_packages() {
  local list package command
  for list in "$@"; do
    while read -r package command; do
      case "$package" in '' | '#'*) continue ;; esac
      dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" &&
        continue
      [ -n "$command" ] && command -v "$command" >/dev/null 2>&1 && continue
      printf '%s\n' "$package"
    done <"$list"
  done
}

# deruvive_install_missing [LIST...]: the lists are files of scripts/, one
# package a line; without any, scripts/packages.txt (what the programs need).
deruvive_install_missing() {
  local here missing lists=()
  here="$(dirname "${BASH_SOURCE[0]}")"
  local name
  for name in "${@:-packages.txt}"; do lists+=("$here/$name"); done
  mapfile -t missing < <(deruvive_missing_packages "${lists[@]}")
  [ "${#missing[@]}" -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "These Debian packages are missing; install them, then run this again:" >&2
    echo "  sudo apt-get install --no-install-recommends ${missing[*]}" >&2
    return 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
