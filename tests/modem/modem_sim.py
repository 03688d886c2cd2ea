#!/usr/bin/python3
"""Scripted wireless M-Bus radio modem on the far end of a pseudo-terminal.

While DTR is on it answers "RM+" command lines; while DTR is off it receives frame-format-A
frames (checking every block CRC), answers them by rule and sends whatever a test asks for.
A pseudo-terminal has no modem-control lines, so DTR is switched over the control socket.
Every byte received, every command, frame and DTR change is recorded. See README.md.
"""
import argparse
import json
import os
import selectors
import socket
import sys
import time

DEFAULT_ATI = "Manufacturer: QVR\r\nSerial: 00012345\r\nVer.: 05\r\nType: 37\r\n"
OK = "OK"
ERROR = "Error"


def crc_en13757(data):
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x3D65) if crc & 0x8000 else (crc << 1)
            crc &= 0xFFFF
    return crc ^ 0xFFFF


def packet_length(l_field):
    return l_field + 3 + 2 * ((l_field + 6) >> 4)


def blocks_ok(frame):
    """True when the first block and every following block carry their right CRC."""
    pos, first = 0, True
    while pos < len(frame):
        size = 10 if first else min(16, len(frame) - pos - 2)
        if size <= 0 or pos + size + 2 > len(frame):
            return False
        block = frame[pos:pos + size]
        stored = (frame[pos + size] << 8) | frame[pos + size + 1]
        if crc_en13757(block) != stored:
            return False
        pos += size + 2
        first = False
    return True


def hex_match(pattern, data):
    """Prefix match of hex text with ?? wildcards against bytes."""
    pattern = pattern.replace(" ", "")
    if len(pattern) // 2 > len(data):
        return False
    for i in range(0, len(pattern), 2):
        pair = pattern[i:i + 2]
        if pair != "??" and int(pair, 16) != data[i // 2]:
            return False
    return True


class Modem:
    def __init__(self, tty, record):
        self.fd = os.open(tty, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        self.record_file = open(record, "a", encoding="utf-8") if record else None
        self.reset()

    def reset(self):
        self.config = {"ati": DEFAULT_ATI, "replies": {}, "rssi": None, "frames": []}
        self.dtr = False
        self.lqi = False
        self.carrier = False
        self.events = []
        self.line = b""
        self.frame = b""
        self.pending = []  # (due time, bytes)
        self.reply_count = {}

    def configure(self, settings):
        for key, value in settings.items():
            if key not in self.config:
                raise ValueError("unknown key " + key)
            self.config[key] = value

    def record(self, event):
        self.events.append(event)
        if self.record_file:
            self.record_file.write(json.dumps(event) + "\n")
            self.record_file.flush()

    # Serial side.
    def on_readable(self):
        try:
            data = os.read(self.fd, 4096)
        except BlockingIOError:
            return
        except OSError:
            # The driver side closed; the pty reports an error until it is opened again.
            time.sleep(0.01)
            return
        self.process(data)

    def drain(self):
        while True:
            try:
                data = os.read(self.fd, 4096)
            except OSError:
                return
            if not data:
                return
            self.process(data)

    def process(self, data):
        if not data:
            return
        self.record({"rx": data.hex().upper(), "dtr": self.dtr})
        if self.dtr:
            self.on_command_bytes(data)
        else:
            self.on_frame_bytes(data)

    def on_command_bytes(self, data):
        self.line += data
        while b"\r\n" in self.line:
            raw, self.line = self.line.split(b"\r\n", 1)
            command = raw.decode("utf-8", "replace")
            self.record({"command": command})
            reply = self.reply_for(command)
            if reply is not None:
                self.write(reply.encode("utf-8"))

    def reply_for(self, command):
        replies = self.config["replies"]
        if command in replies:
            script = replies[command]
            answers = script if isinstance(script, list) else [script]
            index = self.reply_count.get(command, 0)
            self.reply_count[command] = index + 1
            answer = answers[min(index, len(answers) - 1)]
            if answer is None:
                return None
            self.apply(command, answer)
            return answer + "\r\n"
        answer = self.default_reply(command)
        self.apply(command, answer)
        return answer

    def default_reply(self, command):
        if command == "RM+ATI":
            return self.config["ati"]
        for prefix in ("RM+LQI=", "RM+CH=", "RM+REG=10,", "RM+LEN=", "RM+BDR=", "RM+PAT=", "RM+STR="):
            if command.startswith(prefix) and command[len(prefix):].isdigit():
                return OK + "\r\n"
        return ERROR + "\r\n"

    def apply(self, command, answer):
        if OK not in answer:
            return
        if command == "RM+LQI=1":
            self.lqi = True
        elif command == "RM+STR=53":
            self.carrier = True
        elif command == "RM+STR=52":
            self.carrier = False

    def on_frame_bytes(self, data):
        self.frame += data
        while self.frame:
            total = packet_length(self.frame[0])
            if len(self.frame) < total:
                return
            frame, self.frame = self.frame[:total], self.frame[total:]
            self.record({"frame": frame.hex().upper(), "crc_ok": blocks_ok(frame)})
            self.answer(frame)

    def answer(self, frame):
        for rule in self.config["frames"]:
            if hex_match(rule["match"], frame):
                due = time.monotonic() + rule.get("delay_ms", 0) / 1000.0
                for reply in rule["reply"]:
                    data = bytes.fromhex(reply)
                    if self.lqi and self.config["rssi"] is not None:
                        data += bytes([self.config["rssi"] & 0xFF])
                    self.pending.append((due, data))
                    due += rule.get("gap_ms", 0) / 1000.0
                return

    def send(self, tokens):
        due = time.monotonic()
        for token in tokens:
            if token.startswith("@"):
                due += int(token[1:]) / 1000.0
            else:
                self.pending.append((due, bytes.fromhex(token)))

    def write(self, data):
        view = memoryview(data)
        while view:
            try:
                written = os.write(self.fd, view)
            except BlockingIOError:
                time.sleep(0.001)
                continue
            view = view[written:]

    def flush_due(self):
        now = time.monotonic()
        ready = [p for p in self.pending if p[0] <= now]
        self.pending = [p for p in self.pending if p[0] > now]
        for _, data in sorted(ready, key=lambda p: p[0]):
            self.record({"tx": data.hex().upper()})
            self.write(data)

    def next_due(self):
        if not self.pending:
            return None
        return max(0.0, min(p[0] for p in self.pending) - time.monotonic())

    # Control side: one request line, one answer line.
    def control(self, request):
        verb, _, rest = request.strip().partition(" ")
        if verb == "PING":
            return OK
        if verb == "DTR":
            self.drain()
            self.dtr = rest.strip() == "1"
            self.line = b""
            self.frame = b""
            self.record({"dtr_set": self.dtr})
            return OK
        if verb == "SEND":
            self.send(rest.split())
            return OK
        if verb == "SET":
            self.configure(json.loads(rest))
            return OK
        if verb == "STATE":
            return OK + " " + json.dumps({"dtr": self.dtr, "lqi": self.lqi, "carrier": self.carrier,
                                          "pending": len(self.pending)})
        if verb == "LOG":
            self.drain()
            return OK + " " + json.dumps(self.events)
        if verb == "RESET":
            self.drain()
            self.reset()
            return OK
        raise ValueError("unknown request " + verb)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tty", required=True)
    parser.add_argument("--control", required=True)
    parser.add_argument("--script")
    parser.add_argument("--record")
    args = parser.parse_args()

    modem = Modem(args.tty, args.record)
    if args.script:
        with open(args.script, encoding="utf-8") as f:
            modem.configure(json.load(f))

    if os.path.exists(args.control):
        os.unlink(args.control)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(args.control)
    server.listen(4)
    server.setblocking(False)

    sel = selectors.DefaultSelector()
    sel.register(modem.fd, selectors.EVENT_READ, "tty")
    sel.register(server, selectors.EVENT_READ, "server")
    buffers = {}
    while True:
        for key, _ in sel.select(modem.next_due()):
            if key.data == "tty":
                modem.on_readable()
            elif key.data == "server":
                client, _ = server.accept()
                client.setblocking(True)
                buffers[client] = b""
                sel.register(client, selectors.EVENT_READ, "client")
            else:
                client = key.fileobj
                chunk = client.recv(65536)
                if not chunk:
                    sel.unregister(client)
                    client.close()
                    del buffers[client]
                    continue
                buffers[client] += chunk
                while b"\n" in buffers[client]:
                    line, buffers[client] = buffers[client].split(b"\n", 1)
                    if line.strip() == b"QUIT":
                        client.sendall(b"OK\n")
                        return 0
                    try:
                        answer = modem.control(line.decode("utf-8"))
                    except (ValueError, KeyError) as error:
                        answer = "ERR " + str(error)
                    client.sendall(answer.encode("utf-8") + b"\n")
        modem.flush_due()


if __name__ == "__main__":
    sys.exit(main())
