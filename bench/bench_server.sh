# Sourced by the server's benches: orlimar-server on the folders $state and
# $settings of the caller, built in $build, with a manager account "bench".
set_up_server() {  # the settings beside connections.ini, a certificate, the account
    cat > "$settings/Halvern.Dat" <<'XML'
<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="Cost_Tax" fieldtype="string" WIDTH="10"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW Cost_Tax="0"/></ROWDATA></DATAPACKET>
XML
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
        -keyout "$state/server.key" -out "$state/server.crt" 2>/dev/null
    cat > "$settings/server.ini" <<INI
[Server]
Address=127.0.0.1
Port=0
Certificate=$state/server.crt
Key=$state/server.key
Accounts=$state/accounts
Web=$(pwd)/web
INI
    ORLIMAR_PASSWORD=bench-password "$build/src/orlimar-server" --settings "$settings" --add-user bench --role manager >/dev/null
}

# Starts the server on a free port: $server_pid and $port.
start_server() {
    "$build/src/orlimar-server" --settings "$settings" 2> "$state/server.log" &
    server_pid=$!
    for _ in $(seq 100); do
        port=$(grep -o 'listening on https://127.0.0.1:[0-9]*' "$state/server.log" | grep -o '[0-9]*$' || true)
        [ -n "$port" ] && return
        sleep 0.1
    done
    cat "$state/server.log" >&2
    exit 1
}
stop_server() { kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=; }
