#!/usr/bin/python3
"""The stand-in's rules that answer what a request asks for, on the demo's sample data:
the days of a period, the devices of a data block, a query's unknown table, the size of a
data block and a text filter over listed files."""

import json
import os
import threading
import unittest
import urllib.parse
import urllib.request

import standin

SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample")
BOUNDARY = "standin-test-boundary"


def device_record(kind, ident, version, maker):
    """An 8-byte device record as the session analysis sends it: the serial read as hex."""
    code = standin.manufacturer_code(maker) if maker else 0xFFFF
    return bytes([kind]) + ident.to_bytes(4, "little") + bytes([version]) + code.to_bytes(2, "little")


class StandinRules(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = standin.Server(0, standin.State(SAMPLE, os.devnull), "/talvix/", None, None)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.base = "http://127.0.0.1:%d/talvix/" % cls.server.server_address[1]

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def post(self, script, body, content_type):
        request = urllib.request.Request(self.base + script, body, {"Content-Type": content_type})
        with urllib.request.urlopen(request) as reply:
            return json.loads(reply.read().decode("utf-8"))

    def ask(self, command, **fields):
        body = urllib.parse.urlencode(dict(CMD=command, **fields), quote_via=urllib.parse.quote).encode()
        return self.post("bin/client.cgi", body, "application/x-www-form-urlencoded")

    def send_data(self, fields, data):
        """A multipart request as the client's data requests are: text fields and a DATA part."""
        chunks = []
        for name, value in fields:
            chunks.append(('--%s\r\nContent-Disposition: form-data; name="%s"\r\n\r\n%s\r\n'
                           % (BOUNDARY, name, value)).encode())
        chunks.append(('--%s\r\nContent-Disposition: form-data; name="DATA"\r\n'
                       'Content-Type: application/octet-stream\r\n\r\n' % BOUNDARY).encode() + data + b"\r\n")
        chunks.append(("--%s--\r\n" % BOUNDARY).encode())
        return self.post("admin.cgi", b"".join(chunks), "multipart/form-data; boundary=" + BOUNDARY)

    def test_report_days_of_the_period(self):
        cases = [("2026-12-03", "2026-12-09"), ("2026-11-28", "2026-12-02"), ("2026-12-10", "2026-12-10")]
        for first, last in cases:
            with self.subTest(period=(first, last)):
                rows = self.ask("Get_Report", DeviceId="5003", StartDate=first, EndDate=last)["data"]
                days = [row["date"][:10] for row in rows]
                self.assertEqual(days[0], first)
                self.assertEqual(days[-1], last)
                self.assertEqual(len(days), len(set(days)))
                report = self.ask("Report", deviceId="5001", dateStart=first, dateEnd=last)["data"]
                values = report[0]["objects"][0]["devices"][0]["devValues"]
                self.assertEqual([row["date"][:10] for row in values], days)

    def test_report_start_and_end_of_the_period(self):
        rows = self.ask("Get_Report", AddressId="1001", ResCode="2", ObjType="0", StartDate="2026-12-05",
                        EndDate="2026-12-12")["data"]
        devices = [device for place in rows for device in place["devices"] if device["startValues"]]
        self.assertTrue(devices)
        for device in devices:
            self.assertEqual(device["startDate"][:10], "2026-12-05")
            self.assertEqual(device["endDate"][:10], "2026-12-12")
            self.assertNotIn("days", device)
            self.assertLessEqual(float(device["startValues"][0]["val"]), float(device["endValues"][0]["val"]))

    def test_session_analysis_of_the_devices_asked(self):
        period = [("CMD", "DevAnalyse"), ("StartDate", "2026-12-02"), ("EndDate", "2026-12-04")]
        cases = {
            "one meter": (device_record(22, 0x12345678, 1, "BMT"), [5001]),
            "two meters": (device_record(22, 0x12345678, 1, "BMT") + device_record(4, 0x20012001, 10, "ZRI"),
                           [5001, 5003]),
            "version and maker unset": (device_record(2, 0x31003100, 0xFF, ""), [5004]),
            "another maker": (device_record(22, 0x12345678, 1, "ZRI"), []),
            "no such meter": (device_record(22, 0x99999999, 1, "BMT"), []),
        }
        for name, (data, meters) in cases.items():
            with self.subTest(name):
                rows = self.send_data(period, data)["data"]
                self.assertEqual(sorted(row["deviceId"] for row in rows), meters)
                for row in rows:
                    self.assertEqual({day["date"] for day in row["statistic"]},
                                     {"2026-12-02", "2026-12-03", "2026-12-04"})

    def test_sql_of_an_unknown_table(self):
        cases = [("select * from counters", "counters"), ("SELECT id FROM company c JOIN meters m ON 1=1", "meters")]
        for query, table in cases:
            with self.subTest(query):
                info = self.send_data([("CMD", "Sql")], query.encode())["info"]
                self.assertNotEqual(info["errorCode"], 0)
                self.assertIn('"%s"' % table, info["errorText"])
        reply = self.send_data([("CMD", "Sql")], b"select id, name, date_reg\n  from company\n order by id;")
        self.assertEqual(reply["info"]["errorCode"], 0)
        self.assertEqual(reply["data"][0]["count"], len(reply["data"]) - 1)

    def test_speed_test_counts_the_bytes_sent(self):
        for size in (1, 1024, 10 * 1024 + 7):
            with self.subTest(size=size):
                lines = self.send_data([("CMD", "SpeedAnalyse")], b"\x55" * size)["data"]
                self.assertIn("Принято байт: %d" % size, lines)

    def test_log_list_text_filter(self):
        cases = [
            ({"FindStr": "/bin/client.cgi"}, ["083015123.log"]),
            ({"FindStr": "/bin/admin.cgi"}, ["083020456.log"]),
            ({"FindStr": "----- Окончание", "Exclude": "1"}, ["083021999.log", "120510002.log"]),
            ({"FindStr": "журнала"}, ["120510002.log"]),
            ({"FindStr": "нет такого текста"}, []),
            ({}, ["083015123.log", "083020456.log", "083021999.log", "120510002.log"]),
        ]
        for fields, files in cases:
            with self.subTest(fields):
                rows = self.ask("Get_LogList", Date="2026-12-17", **fields)["data"]
                self.assertEqual([row["file"] for row in rows], files)

    def test_saves_succeed_and_change_nothing(self):
        before = self.ask("Get_DeviceTable", AddressId="1001")["data"]
        for command, fields in (("Upd_Device", {"Id": "5001", "ZavNum": "99999999"}), ("Add_Devices", {}),
                                ("Del_Device", {"Id": "5002"})):
            with self.subTest(command):
                self.assertEqual(self.ask(command, **fields)["info"]["errorCode"], 0)
        self.assertEqual(self.ask("Get_DeviceTable", AddressId="1001")["data"], before)


if __name__ == "__main__":
    unittest.main()
