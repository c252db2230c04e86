"""A small HTTP proxy for CONNECT tunnels that demands Basic credentials, on 127.0.0.1 and a free port.
It tunnels only to 127.0.0.1 and counts the tunnels it opened with the right credentials."""

import base64
import select
import socket
import threading


class ConnectProxy:
    def __init__(self, username, password):
        self.expected = "Basic " + base64.b64encode(f"{username}:{password}".encode()).decode()
        self.tunnels = []  # "host:port" of every tunnel opened
        self.refused = 0
        self._server = socket.create_server(("127.0.0.1", 0))
        self.port = self._server.getsockname()[1]
        self._stopping = False
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def stop(self):
        self._stopping = True
        self._server.close()

    def _serve(self):
        while not self._stopping:
            try:
                client, _ = self._server.accept()
            except OSError:
                return
            threading.Thread(target=self._handle, args=(client,), daemon=True).start()

    def _handle(self, client):
        with client:
            client.settimeout(30)
            buffered = b""
            # A client may send its credentials only after a 407, on the same connection.
            while True:
                while b"\r\n\r\n" not in buffered:
                    try:
                        chunk = client.recv(4096)
                    except OSError:
                        return
                    if not chunk:
                        return
                    buffered += chunk
                head, buffered = buffered.split(b"\r\n\r\n", 1)
                lines = head.decode("latin-1").split("\r\n")
                method, target = lines[0].split(" ")[:2]
                headers = {line.split(":", 1)[0].strip().lower(): line.split(":", 1)[1].strip()
                           for line in lines[1:] if ":" in line}
                if headers.get("proxy-authorization") == self.expected:
                    break
                self.refused += 1
                client.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                               b"Proxy-Authenticate: Basic realm=\"e2e\"\r\nContent-Length: 0\r\n\r\n")
            host, _, port = target.rpartition(":")
            if method != "CONNECT" or host not in ("127.0.0.1", "localhost"):
                client.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
                return
            try:
                upstream = socket.create_connection(("127.0.0.1", int(port)), timeout=10)
            except OSError:
                client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
                return
            self.tunnels.append(target)
            client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            with upstream:
                if buffered:
                    upstream.sendall(buffered)
                self._pipe(client, upstream)

    @staticmethod
    def _pipe(a, b):
        peers = {a: b, b: a}
        while True:
            ready, _, _ = select.select(list(peers), [], [], 30)
            if not ready:
                return
            for sock in ready:
                try:
                    data = sock.recv(65536)
                except OSError:
                    return
                if not data:
                    return
                peers[sock].sendall(data)
