# Sourced: apt_install PACKAGE... installs the packages named (none: nothing) with apt-get, as
# root or through sudo.
apt_install() {
  [ $# -gt 0 ] || return 0
  local sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "$@"
}
