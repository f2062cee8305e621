#!/usr/bin/python3
"""A small https server on 127.0.0.1 for the update tests: update_server.py ROOT CERT KEY

Prints "PORT <n>" once it listens. Paths (NAME is a file in ROOT):
  /files/NAME            the file with its Content-Length
  /nolength/NAME         the file without Content-Length (the body ends when the connection closes)
  /status/CODE/NAME      the file as the body of an answer with status CODE
  /redirect/PATH         302 to https://127.0.0.1:<port>/PATH
  /redirect-http/PATH    302 to http://127.0.0.1:<port>/PATH
  /stall/NAME            announces the file's length, sends its first 100 bytes, then nothing more
"""
import http.server
import os
import shutil
import ssl
import sys
import time

ROOT, CERT, KEY = sys.argv[1:4]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def body_of(self, name):
        path = os.path.join(ROOT, os.path.basename(name))
        if not os.path.isfile(path):
            self.send_error(404)
            return None
        return path

    def send_file(self, path, status=200, length=True):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        if length:
            self.send_header("Content-Length", str(os.path.getsize(path)))
        self.end_headers()
        with open(path, "rb") as f:
            shutil.copyfileobj(f, self.wfile, 1 << 20)

    def redirect(self, scheme, rest):
        self.send_response(302)
        self.send_header("Location", f"{scheme}://127.0.0.1:{self.server.server_address[1]}/{rest}")
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        parts = self.path.lstrip("/").split("/", 1)
        kind, rest = parts[0], parts[1] if len(parts) > 1 else ""
        try:
            if kind == "redirect":
                return self.redirect("https", rest)
            if kind == "redirect-http":
                return self.redirect("http", rest)
            if kind == "status":
                code, _, name = rest.partition("/")
                path = self.body_of(name)
                return path and self.send_file(path, status=int(code))
            path = self.body_of(rest)
            if not path:
                return
            if kind == "files":
                return self.send_file(path)
            if kind == "nolength":
                return self.send_file(path, length=False)
            if kind == "stall":
                self.send_response(200)
                self.send_header("Content-Length", str(os.path.getsize(path)))
                self.end_headers()
                with open(path, "rb") as f:
                    self.wfile.write(f.read(100))
                self.wfile.flush()
                time.sleep(3600)
                return
            self.send_error(404)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
