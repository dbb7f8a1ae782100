#!/usr/bin/env python3
"""A remote-configuration server for local play.

Serves one JSON document from a file to every GET or POST (the game posts its attribute records),
read again at each request so edits show at the next launch. Point the pack at it with the setting
"remoteConfigUrl": "http://127.0.0.1:8765/config" (plain http is accepted only to this machine).

    tools/config_server.py content/farm/config/remote_defaults.json --port 8765
    tools/config_server.py my.json --status 500     # try how the game takes a failing server
    tools/config_server.py my.json --delay 10       # ... or a slow one
"""
import argparse
import http.server
import json
import sys
import time


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("document", help="the JSON file to serve")
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=8765)
    p.add_argument("--status", type=int, default=200, help="answer with this HTTP status")
    p.add_argument("--delay", type=float, default=0.0, help="seconds to wait before answering")
    args = p.parse_args()

    class Handler(http.server.BaseHTTPRequestHandler):
        def answer(self):
            length = int(self.headers.get("Content-Length") or 0)
            if length:
                self.rfile.read(min(length, 1 << 16))
            try:
                with open(args.document, "rb") as f:
                    body = f.read()
                json.loads(body)  # say so here when the file itself is broken
            except (OSError, ValueError) as e:
                print(f"config_server: {args.document}: {e}", file=sys.stderr)
                self.send_error(500, "the document cannot be read")
                return
            if args.delay:
                time.sleep(args.delay)
            self.send_response(args.status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        do_GET = answer
        do_POST = answer

    server = http.server.ThreadingHTTPServer((args.host, args.port), Handler)
    print(f"serving {args.document} at http://{args.host}:{args.port}/config")
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
