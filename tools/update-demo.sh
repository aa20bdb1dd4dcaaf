#!/usr/bin/env bash
# Shows the update service end to end on this machine: makes a test certificate authority,
# starts a loopback HTTPS server that answers the start-up query with a web page or with a
# download announcement and its archive, and runs the runner on a copy of the plug-in folder
# with both update settings: the button's caption (--describe Patch), its press, the download,
# and the install when the runner ends.
#   tools/update-demo.sh [page|download]      (default: download)
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-download}"
case "$mode" in
page | download) ;;
*)
    echo "usage: tools/update-demo.sh [page|download]" >&2
    exit 2
    ;;
esac

tools/install-deps.sh
cmake --preset macos >/dev/null
cmake --build --preset macos -j "${JOBS:-$(nproc)}"

work="$(mktemp -d /tmp/corvella-update-demo-XXXXXX)"
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The test authority and the server's certificate for 127.0.0.1 and localhost.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 \
    -subj "/CN=Corvella demo CA" -keyout "$work/ca.key" -out "$work/ca.pem" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >"$work/server.ext"
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=localhost" \
    -keyout "$work/server.key" -out "$work/server.csr" 2>/dev/null
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" \
    -CAcreateserial -days 1 -extfile "$work/server.ext" -out "$work/server.pem" 2>/dev/null

# A copy of the plug-in folder, which the install may change.
cp -r build/macos/plugin "$work/plugin"

python3 - "$work" "$mode" <<'PY' &
import http.server, io, os, ssl, sys, zipfile

work, mode = sys.argv[1], sys.argv[2]
archive = io.BytesIO()
with zipfile.ZipFile(archive, "w") as zf:
    zf.write(os.path.join(work, "plugin", "corvella.xlib"), "corvella.xlib")
    zf.writestr("res/demo/readme.txt", "Installed by the update demo.\n")
archive = archive.getvalue()
reply = (f"3.10.0|download size={len(archive)}&data=demo" if mode == "download"
         else "3.10.0|https://example.com/corvella/news").encode()

class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        path = self.path.split("?")[0]
        body = {"/php/checkupdate.php": reply, "/php/download_update-cv2023": archive}.get(path)
        print(f"[server] GET {self.path} -> {200 if body is not None else 404}", flush=True)
        self.send_response(200 if body is not None else 404)
        self.send_header("Content-Length", str(len(body or b"")))
        self.end_headers()
        self.wfile.write(body or b"")

    def log_message(self, *args):
        pass

server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(work, "server.pem"), os.path.join(work, "server.key"))
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(os.path.join(work, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(work, "port.tmp"), os.path.join(work, "port"))
server.serve_forever()
PY
server_pid=$!
for _ in $(seq 100); do
    [ -f "$work/port" ] && break
    sleep 0.1
done
[ -f "$work/port" ] || { echo "The demo server did not start." >&2; exit 1; }
port="$(cat "$work/port")"

echo "=== Runner, update server 127.0.0.1:$port ($mode)"
CORVELLA_UPDATE_SERVER="127.0.0.1:$port" CORVELLA_CA_FILE="$work/ca.pem" \
    build/macos/host/corvella-host --plugin "$work/plugin" examples/update_press.json \
    --describe Patch | python3 -c '
import json, sys
for line in sys.stdin:
    if line.startswith("["):
        try:
            for element in json.loads(line):
                if element.get("id") == 1003:
                    print("[describe] update button:", json.dumps(element["name"]),
                          "hidden" if element["hidden"] else "shown")
            continue
        except ValueError:
            pass
    sys.stdout.write(line)
'

echo "=== The plug-in folder after the end"
(cd "$work/plugin" && find . -maxdepth 3 \( -name 'temp.dat' -o -name 'update.zip' -o -name 'corvella.*' -o -path './res/demo*' \) | sort)
