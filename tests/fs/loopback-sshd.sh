# Sourced: an sshd of our own on 127.0.0.1 and sshfs mounts through it, for the file-system
# matrix and the network bench. Needs $work (a folder of the caller's, removed by it) and
# root; sets ssh_port and sshd_pid (the caller kills the sshd when it is done).
ssh_port=
sshd_pid=${sshd_pid:-}
start_sshd() {
  [ -n "$sshd_pid" ] && return 0
  mkdir -p "$work/ssh" /run/sshd
  ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/host" || return 1
  ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/user" || return 1
  cp "$work/ssh/user.pub" "$work/ssh/authorized_keys"
  ssh_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  cat >"$work/ssh/config" <<EOF
Port $ssh_port
ListenAddress 127.0.0.1
HostKey $work/ssh/host
AuthorizedKeysFile $work/ssh/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PidFile $work/ssh/pid
Subsystem sftp internal-sftp
EOF
  /usr/sbin/sshd -D -f "$work/ssh/config" -E "$work/ssh/log" &
  sshd_pid=$!
  for _ in $(seq 50); do
    ssh -p "$ssh_port" -i "$work/ssh/user" -o StrictHostKeyChecking=no \
      -o UserKnownHostsFile=/dev/null -o BatchMode=yes -o LogLevel=ERROR root@127.0.0.1 true \
      2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Mounts the folder $1 (made when missing) at $2 through sshfs to our sshd.
mount_sshfs() {
  start_sshd || return 1
  mkdir -p "$1" "$2"
  sshfs -p "$ssh_port" -o "IdentityFile=$work/ssh/user,StrictHostKeyChecking=no" \
    -o "UserKnownHostsFile=/dev/null,BatchMode=yes,LogLevel=ERROR" \
    "root@127.0.0.1:$1" "$2"
}
