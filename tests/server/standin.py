#!/usr/bin/python3
"""Stand-in for the central server, for tests on 127.0.0.1.

Serves the server's scripts under a base path over HTTP and HTTPS, answers each command
from a fixture (a file per command, or a rule installed at run time through the control
endpoint), records every request as one JSON line, and can be told to fail in the ways a
real server or network fails. See README.md beside this file.
"""

import argparse
import base64
import datetime
import json
import os
import re
import select
import socket
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SCRIPTS = ("bin/client.cgi", "bin/talvix.cgi", "client.cgi", "admin.cgi")
SERVER_SOFT_VER = "2.0.21.0715"
CONTROL = "/_control/"
ECHO = "/echo/"
DOWNLOAD = "/download/"
STALL_LIMIT = 120  # seconds a stalled download holds its connection at most
SERVICE = "service/"
BINARY_FILE = "tmp/data.bin"  # the server's raw data file, fetched by GET below the base path

# The stand-in's own texts, in Russian as the server's are.
NO_FIXTURE_TEXT = "Нет ответа для этой команды.\n"
NOT_FOUND_TEXT = "Не найдено.\n"
UNKNOWN_CONTROL_TEXT = "Неизвестное действие управления.\n"
UNKNOWN_ECHO_TEXT = "Неизвестный адрес эха.\n"
FAULT_STATUS_TEXT = "Статус %s\n"
NOT_JSON_TEXT = "<html>не JSON</html>"


class State:
    """What the handlers share: overrides per scope and command, and the recording."""

    def __init__(self, fixtures, record_path):
        self.fixtures = fixtures
        self.record_path = record_path
        self.lock = threading.Lock()
        self.overrides = {}  # (scope, cmd) -> list of rules
        self.requests = {}   # scope -> list of recorded requests

    def record(self, entry):
        line = json.dumps(entry, ensure_ascii=False)
        with self.lock:
            self.requests.setdefault(entry["scope"], []).append(entry)
            with open(self.record_path, "a", encoding="utf-8") as out:
                out.write(line + "\n")

    def install(self, scope, cmd, rules):
        with self.lock:
            self.overrides[(scope, cmd)] = list(rules)

    def reset(self, scope):
        with self.lock:
            for key in [k for k in self.overrides if k[0] == scope]:
                del self.overrides[key]
            self.requests.pop(scope, None)

    def recorded(self, scope):
        with self.lock:
            return list(self.requests.get(scope, []))

    def installed_rule(self, scope, cmd, fields):
        with self.lock:
            rules = self.overrides.get((scope, cmd))
            for index, rule in enumerate(rules or []):
                if matches(rule, fields):
                    if rule.get("once"):
                        del rules[index]
                    return rule
        return None

    def rule_for(self, scope, cmd, fields):
        rule = self.installed_rule(scope, cmd, fields)
        if rule is not None:
            return rule
        for name in (cmd, "_unknown"):
            if not name or not re.fullmatch(r"[A-Za-z0-9_]+", name):
                continue
            path = os.path.join(self.fixtures, name + ".json")
            if os.path.isfile(path):
                with open(path, encoding="utf-8") as source:
                    loaded = json.load(source)
                for rule in loaded if isinstance(loaded, list) else [loaded]:
                    if matches(rule, fields):
                        return rule
        return {"status": 404, "raw": NO_FIXTURE_TEXT}


def field_values(fields):
    """The first value of each field, as text."""
    values = {}
    for name, value in fields:
        values.setdefault(name, value if isinstance(value, str) else json.dumps(value))
    return values


def matches(rule, fields):
    values = field_values(fields)
    if not all(values.get(name) == str(value) for name, value in rule.get("match", {}).items()):
        return False
    return "matchText" not in rule or text_match(rule, fields) is not None


def text_match(rule, fields):
    """The search of the rule's "matchText" pattern in the text of the field it names
    (letter case aside), or None."""
    wanted = rule["matchText"]
    return re.search(wanted.get("pattern", ""), field_values(fields).get(wanted.get("field", ""), ""),
                     re.IGNORECASE | re.DOTALL)


def kept_row(row, rule_filter, values):
    """Whether a row of the answer passes one of the rule's "filterRows" filters."""
    asked = values.get(rule_filter.get("field", ""))
    if asked is None or asked == rule_filter.get("unless"):
        return True
    if not isinstance(row, dict):
        return False
    held = row.get(rule_filter.get("key", ""))
    held = "" if held is None else str(held)
    if rule_filter.get("part"):
        return asked.casefold() in held.casefold()
    return held == asked


def filter_rows(spec, rule, fields):
    """The envelope's data without the rows the request's filter fields leave out."""
    filters = rule.get("filterRows")
    if not filters or not isinstance(spec.get("data"), list):
        return spec
    values = field_values(fields)
    rows = [row for row in spec["data"] if all(kept_row(row, f, values) for f in filters)]
    return dict(spec, data=rows)


def kept_file(row, rule, values, state, scope):
    """Whether a listed file passes the rule's "filterFiles": the file's own answer (the
    command that reads one file) holds the text asked for, or lacks it when excluding."""
    spec = rule["filterFiles"]
    asked = values.get(spec.get("field", ""), "")
    if not asked or not isinstance(row, dict):
        return True
    read = [[spec.get("name", "Name"), str(row.get(spec.get("key", "file"), ""))]]
    answer = state.rule_for(scope, spec.get("command", ""), read)
    content = json.dumps([answer.get("envelope", {}).get("data"), answer.get("raw")], ensure_ascii=False)
    holds = json.dumps(asked, ensure_ascii=False)[1:-1] in content
    return holds != (values.get(spec.get("exclude", ""), "") == "1")


def filter_files(spec, rule, fields, state, scope):
    """The envelope's data without the listed files the rule's "filterFiles" leaves out."""
    if "filterFiles" not in rule or not isinstance(spec.get("data"), list):
        return spec
    values = field_values(fields)
    return dict(spec, data=[row for row in spec["data"] if kept_file(row, rule, values, state, scope)])


def device_records(parts, name):
    """The (type, identification number, version, manufacturer) of each 8-byte record of the
    named part: the devices a request asks about."""
    part = next((p for p in parts if p.get("name") == name), None)
    if part is None:
        return []
    data = base64.b64decode(part["base64"]) if "base64" in part else part.get("text", "").encode("utf-8")
    return [(data[i], int.from_bytes(data[i + 1:i + 5], "little"), data[i + 5],
             int.from_bytes(data[i + 6:i + 8], "little")) for i in range(0, len(data) - 7, 8)]


def manufacturer_code(text):
    """The 16-bit code of a three-letter manufacturer id, as the device records carry it."""
    if len(text) != 3:
        return -1
    return ((ord(text[0]) - 64) << 10) | ((ord(text[1]) - 64) << 5) | (ord(text[2]) - 64)


def asked_device(row, records):
    """Whether a device row is one of the records; the unset parts of a record (all bits
    set) match any device."""
    if not isinstance(row, dict):
        return False
    ident = str(row.get("identNum", ""))
    ident = int(ident, 16) if re.fullmatch(r"[0-9A-Fa-f]{1,8}", ident) else -1
    held = (row.get("devType"), ident, row.get("ver"), manufacturer_code(str(row.get("manId", ""))))
    unset = (0xFF, 0xFFFFFFFF, 0xFF, 0xFFFF)
    return any(all(r == u or r == h for r, u, h in zip(record, unset, held)) for record in records)


def filter_devices(spec, rule, parts):
    """The rule's "devices": only the rows of the devices the request's data block names."""
    name = rule.get("devices", {}).get("part")
    if not name or not isinstance(spec.get("data"), list):
        return spec
    records = device_records(parts, name)
    return dict(spec, data=[row for row in spec["data"] if asked_device(row, records)])


def day_of(value):
    return value[:10] if isinstance(value, str) and re.match(r"\d{4}-\d{2}-\d{2}", value) else None


def keep_period(value, first, last):
    """Drops the dated rows outside [first, last] from every list, and makes each object that
    holds a series of days ("days") a start and an end row of the period: its first and last
    day that remain."""
    if isinstance(value, list):
        return [keep_period(v, first, last) for v in value
                if not (isinstance(v, dict) and day_of(v.get("date")) and not first <= day_of(v["date"]) <= last)]
    if not isinstance(value, dict):
        return value
    result = {k: keep_period(v, first, last) for k, v in value.items()}
    days = result.pop("days", None)
    if isinstance(days, list):
        result["startDate"] = days[0]["date"] if days else first
        result["endDate"] = days[-1]["date"] if days else last
        result["startValues"] = days[0]["values"] if days else []
        result["endValues"] = days[-1]["values"] if days else []
    return result


def period(spec, rule, fields):
    """The rule's "period": the answer's rows of the days the request asks for."""
    asked = rule.get("period")
    if not asked:
        return spec
    values = field_values(fields)
    # Without a period asked for, every day is kept.
    first = day_of(values.get(asked.get("start", ""), "")) or "0000-00-00"
    last = day_of(values.get(asked.get("end", ""), "")) or "9999-99-99"
    return keep_period(spec, first, last)


def count_data(spec, rule, parts):
    """The rule's "countData": "{size}" in the answer's texts becomes the byte count of the
    request's data part."""
    name = rule.get("countData")
    if not name:
        return spec
    part = next((p for p in parts if p.get("name") == name), {})
    return json.loads(json.dumps(spec, ensure_ascii=False).replace("{size}", str(part.get("size", 0))))


def error_from_text(spec, rule, fields):
    """The "{0}" in the error text of a "matchText" rule becomes the text its pattern's
    first group found (a table's name in a query)."""
    if "matchText" not in rule or "errorText" not in spec:
        return spec
    found = text_match(rule, fields)
    groups = found.groups() if found else ()
    return dict(spec, errorText=spec["errorText"].replace("{0}", groups[0] if groups else ""))


def shift_dates(text, rule, fields):
    """Moves every "yyyy-MM-dd" date of the reply by the days from the rule's "from" date to
    the date the request's field names, so a period's rows fall into the period asked for."""
    shift = rule.get("shiftDates")
    if not shift:
        return text
    asked = field_values(fields).get(shift.get("field", ""), "")[:10]
    try:
        days = (datetime.date.fromisoformat(asked) - datetime.date.fromisoformat(shift["from"])).days
    except (KeyError, ValueError):
        return text

    def moved(found):
        try:
            return (datetime.date.fromisoformat(found.group(0)) + datetime.timedelta(days=days)).isoformat()
        except ValueError:
            return found.group(0)

    return re.sub(r"\b\d{4}-\d{2}-\d{2}\b", moved, text)


def envelope(spec):
    """Builds a full reply from the short form {"resultType", "errorCode", ...}."""
    info = {
        "serverSoftVer": spec.get("serverSoftVer", SERVER_SOFT_VER),
        "serverDateTime": datetime.datetime.now().strftime("%Y-%m-%d %H:%M:%S"),
        "resultType": spec.get("resultType", "OK"),
        "errorCode": spec.get("errorCode", 0),
    }
    if "errorText" in spec:
        info["errorText"] = spec["errorText"]
    reply = {"info": info}
    for key in ("text", "id", "data"):
        if key in spec:
            reply[key] = spec[key]
    return reply


def text_or_base64(data):
    try:
        return {"text": data.decode("utf-8")}
    except UnicodeDecodeError:
        return {"base64": base64.b64encode(data).decode("ascii")}


def parse_form(body):
    fields = []
    for pair in body.split(b"&") if body else []:
        name, _, value = pair.partition(b"=")
        fields.append([urllib.parse.unquote_to_bytes(name).decode("utf-8", "replace"),
                       urllib.parse.unquote_to_bytes(value).decode("utf-8", "replace")])
    return fields


def parse_multipart(body, content_type):
    found = re.search(r'boundary="?([^";]+)"?', content_type)
    if not found:
        return []
    delimiter = b"--" + found.group(1).encode("latin-1")
    parts = []
    for chunk in body.split(delimiter)[1:]:
        if chunk.startswith(b"--"):
            break
        chunk = chunk[2:] if chunk.startswith(b"\r\n") else chunk
        head, _, data = chunk.partition(b"\r\n\r\n")
        if data.endswith(b"\r\n"):
            data = data[:-2]
        headers = []
        for line in head.decode("utf-8", "replace").split("\r\n"):
            if line:
                name, _, value = line.partition(":")
                headers.append([name.strip(), value.strip()])
        disposition = next((v for n, v in headers if n.lower() == "content-disposition"), "")
        name = re.search(r'name="([^"]*)"', disposition)
        part = {"name": name.group(1) if name else "", "headers": headers, "size": len(data)}
        part.update(text_or_base64(data))
        parts.append(part)
    return parts


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "TalvixStandin/1"

    def setup(self):
        if self.server.tls is not None:
            self.request = self.server.tls.wrap_socket(self.request, server_side=True)
        super().setup()

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        self.dispatch()

    def do_POST(self):
        self.dispatch()

    def dispatch(self):
        url = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        try:
            if url.path.startswith(CONTROL):
                self.control(url, body)
            elif url.path.startswith(ECHO):
                self.echo(url)
            elif url.path.startswith(DOWNLOAD):
                self.download(url)
            else:
                self.script(url, body)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True

    def send(self, status, data, content_type="application/json", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def send_json(self, value, status=200):
        self.send(status, json.dumps(value, ensure_ascii=False).encode("utf-8"))

    def control(self, url, body):
        state = self.server.state
        action = url.path[len(CONTROL):]
        query = dict(urllib.parse.parse_qsl(url.query))
        request = json.loads(body) if body else {}
        scope = request.get("scope", query.get("scope", ""))
        if action == "ping":
            self.send_json({"ok": True})
        elif action == "fixture":
            state.install(scope, request["cmd"], request.get("rules", []))
            self.send_json({"ok": True})
        elif action == "reset":
            state.reset(scope)
            self.send_json({"ok": True})
        elif action == "requests":
            self.send_json({"requests": state.recorded(scope)})
        else:
            self.send(404, UNKNOWN_CONTROL_TEXT.encode("utf-8"), "text/plain; charset=utf-8")

    def echo(self, url):
        what = url.path[len(ECHO):]
        query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        if what == "ip":
            self.send(200, (self.client_address[0] + "\n").encode(), "text/plain")
        elif what == "text":
            self.send(200, query.get("value", "").encode("utf-8"), "text/plain")
        else:
            self.send(404, UNKNOWN_ECHO_TEXT.encode("utf-8"), "text/plain; charset=utf-8")

    def download(self, url):
        """A file of the download folder; its first path segment names the site, whose
        requests are recorded in the scope "download/<site>". Faults come from the query."""
        relative = urllib.parse.unquote(url.path[len(DOWNLOAD):])
        query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        self.server.state.record({
            "scope": "download/" + relative.split("/", 1)[0], "script": "download",
            "method": self.command, "scheme": "https" if self.server.tls else "http",
            "path": relative, "query": [[n, v] for n, v in query.items()],
            "time": datetime.datetime.now().isoformat(timespec="milliseconds"),
        })
        fault = query.get("_fault", "")
        if fault == "redirect":
            self.send(302, b"", "text/plain", [("Location", query.get("location", "/moved"))])
            return
        if fault.isdigit():
            self.send(int(fault), ("status %s\n" % fault).encode(), "text/plain")
            return
        root = os.path.realpath(self.server.download_dir or "")
        target = os.path.realpath(os.path.join(root, relative))
        if not self.server.download_dir or not target.startswith(root + os.sep) or not os.path.isfile(target):
            self.send(404, NOT_FOUND_TEXT.encode("utf-8"), "text/plain; charset=utf-8")
            return
        with open(target, "rb") as source:
            data = source.read()
        if fault == "nolength":
            self.send_without_length(data)
        elif fault == "stall":
            self.send_and_stall(data, int(query.get("after", "0")))
        else:
            self.send(200, data, "application/octet-stream")

    def send_without_length(self, data):
        """The whole body with neither Content-Length nor chunks: its end is the close."""
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)
        self.close_connection = True

    def send_and_stall(self, data, after):
        """Announces the whole length, sends the first bytes and then nothing more until
        the client gives up (or STALL_LIMIT seconds have passed)."""
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data[:after])
        self.wfile.flush()
        self.close_connection = True
        deadline = time.monotonic() + STALL_LIMIT
        while time.monotonic() < deadline:
            readable, _, _ = select.select([self.connection], [], [], 0.2)
            if readable and not self.connection.recv(4096):
                return

    def split_path(self, path):
        base = self.server.base_path
        if not path.startswith(base):
            return None
        rest = path[len(base):]
        scope = ""
        if rest.startswith("~"):
            scope, _, rest = rest[1:].partition("/")
        if rest.startswith(SERVICE) and re.fullmatch(r"[A-Za-z0-9_]+", rest[len(SERVICE):]):
            return scope, rest
        return (scope, rest) if rest in SCRIPTS or rest == BINARY_FILE else None

    def script(self, url, body):
        target = self.split_path(url.path)
        if target is None:
            self.send(404, NOT_FOUND_TEXT.encode("utf-8"), "text/plain; charset=utf-8")
            return
        scope, script = target
        content_type = self.headers.get("Content-Type", "")
        media = content_type.split(";")[0].strip().lower()
        query = [list(p) for p in urllib.parse.parse_qsl(url.query, keep_blank_values=True)]
        entry = {
            "scope": scope, "script": script, "method": self.command,
            "scheme": "https" if self.server.tls else "http", "query": query,
            "contentType": content_type, "headers": [[n, v] for n, v in self.headers.items()],
            "fields": [], "parts": [],
            "time": datetime.datetime.now().isoformat(timespec="milliseconds"),
        }
        entry["body"] = text_or_base64(body)
        if media == "application/x-www-form-urlencoded":
            entry["fields"] = parse_form(body)
        elif media == "multipart/form-data":
            entry["parts"] = parse_multipart(body, content_type)
            entry["fields"] = [[p["name"], p["text"]] for p in entry["parts"] if "text" in p]
        elif media == "application/json" and body:
            try:
                entry["json"] = json.loads(body)
            except ValueError:
                pass
            if isinstance(entry.get("json"), dict):
                entry["fields"] = [[k, v] for k, v in entry["json"].items()]
        self.server.state.record(entry)

        every = entry["fields"] + query
        magic = {n: v for n, v in every if n in ("_fault", "_delay")}
        if script == BINARY_FILE:
            self.binary_file(scope, every, magic)
            return
        if script.startswith(SERVICE):
            cmd = "service_" + script[len(SERVICE):]
        else:
            cmd = next((v for n, v in every if n in ("CMD", "cmd") and isinstance(v, str)), "")
        rule = magic_rule(magic) or self.server.state.rule_for(scope, cmd, every)
        self.answer(rule, float(magic.get("_delay", 0)), every, entry["parts"], scope)

    def binary_file(self, scope, fields, magic):
        """The raw data file of the scope: a rule installed for "tmp/data.bin" when there is
        one, else the file "[~scope/]tmp/data.bin" below the download folder (404 without)."""
        rule = magic_rule(magic) or self.server.state.installed_rule(scope, BINARY_FILE, fields)
        if rule is not None:
            self.answer(rule, float(magic.get("_delay", 0)))
            return
        relative = ("~" + scope + "/" if scope else "") + BINARY_FILE
        path = os.path.join(self.server.download_dir or "", relative)
        if not self.server.download_dir or not os.path.isfile(path):
            self.send(404, NOT_FOUND_TEXT.encode("utf-8"), "text/plain; charset=utf-8")
            return
        with open(path, "rb") as source:
            self.send(200, source.read(), "application/octet-stream")

    def answer(self, rule, extra_delay_ms, fields=(), parts=(), scope=""):
        delay = (rule.get("delay", 0) + extra_delay_ms) / 1000.0
        if delay > 0:
            time.sleep(delay)
        if rule.get("fault") == "drop":
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        if "raw" in rule:
            data = rule["raw"].encode("utf-8")
        elif "reply" in rule:
            data = shift_dates(json.dumps(rule["reply"], ensure_ascii=False), rule, fields).encode("utf-8")
        else:
            # Only the rule's own part moves, not the server's time the envelope adds.
            spec = filter_rows(rule.get("envelope", {}), rule, fields)
            spec = filter_files(spec, rule, fields, self.server.state, scope)
            spec = filter_devices(spec, rule, parts)
            spec = period(spec, rule, fields)
            spec = count_data(spec, rule, parts)
            spec = error_from_text(spec, rule, fields)
            spec = json.loads(shift_dates(json.dumps(spec, ensure_ascii=False), rule, fields))
            data = json.dumps(envelope(spec), ensure_ascii=False).encode("utf-8")
        self.send(rule.get("status", 200), data, rule.get("contentType", "application/json"),
                  rule.get("headers", {}).items())


def magic_rule(magic):
    """Failure injection through the request's own fields: _fault and _delay."""
    fault = magic.get("_fault", "")
    if fault == "drop":
        return {"fault": "drop"}
    if fault == "nonjson":
        return {"raw": NOT_JSON_TEXT, "contentType": "text/html; charset=utf-8"}
    if fault == "empty":
        return {"raw": ""}
    if fault == "redirect":
        return {"status": 302, "headers": {"Location": "/moved"}, "raw": ""}
    if fault.isdigit():
        return {"status": int(fault), "raw": FAULT_STATUS_TEXT % fault, "contentType": "text/plain; charset=utf-8"}
    return None


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port, state, base_path, tls, download_dir):
        super().__init__(("127.0.0.1", port), Handler)
        self.download_dir = download_dir
        self.state = state
        self.base_path = base_path
        self.tls = tls

    def handle_error(self, request, client_address):
        # Clients that drop the connection or refuse the certificate are part of the tests.
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--https-port", type=int)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--base-path", default="/talvix/")
    parser.add_argument("--fixtures", default=os.path.join(os.path.dirname(__file__), "fixtures"))
    parser.add_argument("--record", required=True)
    parser.add_argument("--download-dir", help="folder served under /download/")
    args = parser.parse_args()

    state = State(args.fixtures, args.record)
    servers = [Server(args.port, state, args.base_path, None, args.download_dir)]
    if args.https_port:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        servers.append(Server(args.https_port, state, args.base_path, context, args.download_dir))
    threads = [threading.Thread(target=s.serve_forever, daemon=True) for s in servers]
    for thread in threads:
        thread.start()
    try:
        for thread in threads:
            thread.join()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
