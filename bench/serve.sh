# Sourced by the benchmark scripts: serves a folder over http on a free port of
# 127.0.0.1, setting $port and $server (the server's process, for the caller's
# cleanup) once the port takes connections.
serve_folder() {
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  python3 -m http.server "$port" --bind 127.0.0.1 --directory "$1" >/dev/null 2>&1 &
  server=$!
  for _ in $(seq 1 100); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1',$port)).close()" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "the local server on port $port did not start" >&2
  return 1
}
