#!/usr/bin/python3
"""The demo's sample data (sample/) as one world: every answer says the same about the same
meter, object, subscriber, account and user. Answers the stand-in makes from a rule (the days
of a period, the devices asked about) are taken from the stand-in itself."""

import collections
import datetime
import json
import os
import re
import threading
import unittest
import urllib.parse
import urllib.request

import standin

SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample")
# The demo's month: the period views (one meter's month, the address readings) show it.
MONTH = datetime.date(2026, 12, 1)
YEAR = MONTH.year
TODAY = datetime.date(2026, 12, 18)  # the day the hourly view and the last readings show
BEGIN = datetime.date(2026, 11, 1)  # the first day the dated answers hold readings of
PERIOD_END = datetime.date(2026, 12, 31)
COUNTERS = {1, 2, 4, 5, 28, 44, 45}  # titles of counting values: energy, heat, volume


def rules(command):
    path = os.path.join(SAMPLE, command + ".json")
    with open(path, encoding="utf-8") as source:
        loaded = json.load(source)
    return loaded if isinstance(loaded, list) else [loaded]


def stored_rows(command):
    """(rule, row) for every row of every rule of a command."""
    for rule in rules(command):
        data = rule.get("envelope", {}).get("data")
        for row in data if isinstance(data, list) else []:
            yield rule, row


def day_text(date):
    return date.isoformat()


class Facts:
    """What the answers say: (kind, id, what) -> value -> the answers that say it."""

    def __init__(self):
        self.said = collections.defaultdict(lambda: collections.defaultdict(set))

    def add(self, source, kind, ident, what, value):
        if ident is None or value is None:
            return
        self.said[(kind, str(ident), what)][value if isinstance(value, str) else json.dumps(value)].add(source)

    def contradictions(self):
        return ["%s %s %s: %s" % (kind, ident, what, {v: sorted(s) for v, s in values.items()})
                for (kind, ident, what), values in sorted(self.said.items()) if len(values) > 1]


def serial_of(info):
    """The serial number a device text names ("Заводской №: 123" or the bare number line)."""
    found = re.search(r"Заводской №:\s*(\S+)", info) or re.search(r"(?m)^(\d{6,})$", info)
    return found.group(1) if found else None


def channel(value):
    return "%s/%s/%s/%s" % (value.get("titleId"), value.get("edId"), value.get("prefixNum", 0),
                            value.get("postfixNum", 0))


class SampleWorld(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.models = {row["id"]: row for _, row in stored_rows("Get_ModelTable")}
        cls.makers = {row["id"]: row for _, row in stored_rows("Get_ManufTable")}
        cls.meters = {row["id"]: row for _, row in stored_rows("Get_DeviceData")}
        cls.by_serial = {row["zavNum"]: row["id"] for row in cls.meters.values()}
        cls.state = standin.State(SAMPLE, os.devnull)
        cls.server = standin.Server(0, cls.state, "/talvix/", None, None)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def ask(self, command, **fields):
        """The stand-in's answer to a command with fields (form-encoded), as the demo gets it."""
        body = urllib.parse.urlencode(dict(CMD=command, **fields), quote_via=urllib.parse.quote).encode()
        url = "http://127.0.0.1:%d/talvix/bin/client.cgi" % self.server.server_address[1]
        request = urllib.request.Request(url, body, {"Content-Type": "application/x-www-form-urlencoded"})
        with urllib.request.urlopen(request) as reply:
            return json.loads(reply.read().decode("utf-8"))

    def model_name(self, meter):
        return self.models[meter["modelId"]]["modelName"]

    def meter_of_serial(self, serial, source):
        self.assertIn(serial, self.by_serial, "%s names the serial %s, which no meter has" % (source, serial))
        return self.by_serial[serial]

    # --- meters ---------------------------------------------------------------------------

    def meter_facts(self):
        facts = Facts()
        objects = {row["id"]: row for _, row in stored_rows("Get_ObjectTable")}
        addresses = {row["id"]: row["name"] for _, row in stored_rows("Get_AddressTable")}
        for ident, row in self.meters.items():
            facts.add("editor", "meter", ident, "serial", row["zavNum"])
            facts.add("editor", "meter", ident, "model", self.model_name(row))
            facts.add("editor", "meter", ident, "installed", row["dateInstall"] or None)
            facts.add("editor", "meter", ident, "object", row["objectId"])
            facts.add("editor", "meter", ident, "identity", [row["devType"], str(row["identNum"]), row["ver"],
                                                             row["manId"]])
            if row["objectId"]:
                place = objects[row["objectId"]]
                facts.add("editor", "meter", ident, "subscriber", place["abonentName"])
                facts.add("editor", "meter", ident, "address", addresses[row["addressId"]])
                facts.add("editor", "meter", ident, "place", place["obj"])
        for rule, row in stored_rows("Get_DeviceInfo"):
            ident = int(rule["match"]["DeviceId"])
            if ident not in self.meters:
                continue
            installed = re.search(r"Установлен: (\d\d)\.(\d\d)\.(\d{4})", row["infoText"])
            facts.add("card", "meter", ident, "installed",
                      "%s-%s-%s" % installed.group(3, 2, 1) if installed else None)
            facts.add("card", "meter", ident, "serial", row["zavNum"])
            names = [m["modelName"] for m in self.models.values() if row["modelName"].endswith(" " + m["modelName"])]
            facts.add("card", "meter", ident, "model", max(names, key=len) if names else row["modelName"])
            facts.add("card", "meter", ident, "subscriber", row["abonent"] or None)
            facts.add("card", "meter", ident, "poverka", row["poverka"][-10:])
        for rule, row in stored_rows("Get_DeviceTable"):
            facts.add("meters list", "meter", row["id"], "serial", serial_of(row["devInfo"]))
            facts.add("meters list", "meter", row["id"], "subscriber", row["abonent"] or None)
            facts.add("meters list", "meter", row["id"], "poverka",
                      ".".join(reversed(row["poverka"].split("-"))) if row["poverka"] else None)
            if "ObjectId" in rule.get("match", {}):
                facts.add("meters list", "meter", row["id"], "object", int(rule["match"]["ObjectId"]))
            if "modelName" in row:
                facts.add("meters list", "meter", row["id"], "model", row["modelName"])
        for rule, place in stored_rows("Get_DeviceList"):
            for row in place.get("devices", [place]):
                facts.add("meter state", "meter", row["id"], "serial", serial_of(row["info"]))
                facts.add("meter state", "meter", row["id"], "identity", self.line_identity(row["devstr"]))
                if "objectId" in place:
                    facts.add("meter state", "meter", row["id"], "object", place["objectId"])
                    facts.add("meter state", "meter", row["id"], "place", place["obj"])
                    facts.add("meter state", "meter", row["id"], "subscriber", place["abonentInfo"] or None)
                facts.add("meter state", "meter", row["id"], "flags", row["lastFlags"])
        for _, row in stored_rows("Get_ErrorFlags"):
            ident = row["deviceId"]
            facts.add("alarms", "meter", ident, "serial", row["zavNum"])
            facts.add("alarms", "meter", ident, "model", row["modelName"])
            facts.add("alarms", "meter", ident, "object", row["objectId"])
            facts.add("alarms", "meter", ident, "place", row["obj"])
            facts.add("alarms", "meter", ident, "address", row["addressName"])
            facts.add("alarms", "meter", ident, "subscriber", row["abonentInfo"] or None)
            facts.add("alarms", "meter", ident, "identity", [row["devType"], str(row["identNum"]), row["ver"],
                                                             row["manId"]])
        for rule, place in stored_rows("Get_PeriodValues"):
            for row in place["devices"]:
                facts.add("readings table", "meter", row["id"], "serial", serial_of(row["info"]))
                facts.add("readings table", "meter", row["id"], "object", place["objectId"])
                facts.add("readings table", "meter", row["id"], "place", place["obj"])
                facts.add("readings table", "meter", row["id"], "subscriber", place["abonentInfo"] or None)
        for rule, row in stored_rows("Get_TaskTable"):
            ident = int(rule["match"]["DeviceId"])
            facts.add("command queue", "meter", ident, "identity", [row["devType"], str(row["identNum"]), row["ver"],
                                                                    row["manId"]])
            facts.add("command queue", "meter", ident, "model", row["modelName"])
        for _, row in stored_rows("Get_Devices"):
            facts.add("report devices", "meter", row["id"], "serial", row["zavNum"])
            facts.add("report devices", "meter", row["id"], "model", row["modelName"])
        for _, row in stored_rows("DevAnalyse"):
            facts.add("session analysis", "meter", row["deviceId"], "identity",
                      [row["devType"], str(row["identNum"]), row["ver"], row["manId"]])
        for _, row in stored_rows("Get_DevValuesFromAddress"):
            facts.add("upload", "meter", row["devId"], "serial", row["zavNum"])
            facts.add("upload", "meter", row["devId"], "account", row["licNum"])
            if "objId" in row:
                facts.add("upload", "meter", row["devId"], "object", row["objId"])
                facts.add("upload", "meter", row["devId"], "place", row["obj"])
        for _, row in stored_rows("Get_LicAccountTable"):
            ident = self.meter_of_serial(row["device"].split("№ ")[-1], "the account list")
            facts.add("accounts", "meter", ident, "account", row["name"])
            facts.add("accounts", "meter", ident, "object", row["objectId"])
            facts.add("accounts", "meter", ident, "place", row["obj"])
            facts.add("accounts", "meter", ident, "subscriber", row["abonent"])
            facts.add("accounts", "account", row["id"], "number", row["name"])
        for report, row in self.report_devices():
            ident = self.meter_of_serial(row["zavNum"], report)
            facts.add(report, "meter", ident, "model", row["modelName"])
            facts.add(report, "meter", ident, "place", row["obj"])
            if "devType" in row:
                facts.add(report, "meter", ident, "type", row["devType"])
            if "abonentName" in row:
                facts.add(report, "meter", ident, "subscriber", row["abonentName"])
            if "address" in row:
                facts.add(report, "meter", ident, "address", row["address"])
        for _, counter in stored_rows("Get_SalvenTable"):
            for row in counter["channels"]:
                facts.add("pulse counter", "meter", row["deviceId"], "serial", row.get("zavNum"))
                facts.add("pulse counter", "meter", row["deviceId"], "installed", row.get("dateInstall"))
                facts.add("pulse counter", "meter", row["deviceId"], "object", row.get("objId"))
                facts.add("pulse counter", "meter", row["deviceId"], "place", row.get("obj"))
                facts.add("pulse counter", "meter", row["deviceId"], "subscriber", row.get("abonentName"))
                facts.add("pulse counter", "meter", row["deviceId"], "identity",
                          [row["devType"], str(row["identNum"]), row["ver"], row["manId"]])
        for rule in rules("Search"):
            table = rule.get("envelope", {}).get("data") or []
            if rule.get("match", {}).get("Type") == "0":
                for ident, device, wmbus, address, place in table[1:]:
                    facts.add("search", "meter", int(ident), "serial", serial_of(device))
                    facts.add("search", "meter", int(ident), "address", address or None)
                    facts.add("search", "meter", int(ident), "place", place or None)
        for _, device in stored_rows("Get_LoRaDevice"):
            for row in device["channels"]:
                if row and row["id"] in self.meters:
                    facts.add("LoRa editor", "meter", row["id"], "serial", row.get("zavNum"))
                    facts.add("LoRa editor", "meter", row["id"], "installed", row.get("dateInstall"))
                    facts.add("LoRa editor", "meter", row["id"], "object", row.get("objectId"))
        return facts

    def line_identity(self, line):
        """The device line "type serial version maker" as the editor's identity."""
        kind, serial, version, maker = line.split()
        return [int(kind), serial, int(version), maker]

    def report_devices(self):
        """(report, device row) of the template report and the report builder's address
        reports, each with the address and subscriber it is shown under."""
        for _, address in stored_rows("Report"):
            for place in address["objects"]:
                for row in place["devices"]:
                    yield "template report", dict(row, abonentName=place["abonentName"], address=address["name"],
                                                  obj=place["obj"])
        for _, place in stored_rows("Get_Report"):
            for row in place.get("devices", []):
                yield "report builder", dict(row, obj=place["obj"])

    def test_meters_agree_in_every_answer(self):
        facts = self.meter_facts()
        # The card and the lists show the verification date each in its own form.
        contradictions = [c for c in facts.contradictions() if " poverka:" not in c]
        self.assertEqual(contradictions, [])

    def test_verification_dates_agree(self):
        cards = {int(r["match"]["DeviceId"]): row["poverka"][-10:] for r, row in stored_rows("Get_DeviceInfo")}
        for _, row in stored_rows("Get_DeviceTable"):
            shown = ".".join(reversed(row["poverka"].split("-")))
            self.assertEqual(cards[row["id"]], shown, "meter %s" % row["id"])

    def test_every_serial_is_one_meter(self):
        seen = collections.defaultdict(set)
        for _, row in stored_rows("Get_DeviceTable"):
            seen[serial_of(row["devInfo"])].add(row["id"])
        for _, place in stored_rows("Get_DeviceList"):
            for row in place.get("devices", [place]):
                seen[serial_of(row["info"])].add(row["id"])
        for _, row in stored_rows("Get_ErrorFlags"):
            seen[row["zavNum"]].add(row["deviceId"])
        for _, row in stored_rows("Get_DevValuesFromAddress"):
            seen[row["zavNum"]].add(row["devId"])
        for _, device in stored_rows("Get_LoRaDevice"):
            for row in device["channels"]:
                if row and row.get("zavNum"):
                    seen[row["zavNum"]].add(row["id"])
        self.assertEqual({s: i for s, i in seen.items() if len(i) > 1}, {})
        for serial, ids in seen.items():
            for ident in ids & set(self.meters):
                self.assertEqual(self.meters[ident]["zavNum"], serial)

    def test_models_of_their_maker(self):
        for ident, row in self.meters.items():
            model = self.models[row["modelId"]]
            self.assertEqual(model["manufId"], row["manufId"], "meter %s" % ident)
            self.assertEqual(self.makers[row["manufId"]]["note"], row["manId"], "meter %s" % ident)

    # --- objects, subscribers, accounts, users ---------------------------------------------

    def test_objects_list_their_meters(self):
        installed = collections.defaultdict(set)
        for ident, row in self.meters.items():
            if row["objectId"]:
                installed[row["objectId"]].add(ident)
        listed = collections.defaultdict(set)
        for rule, row in stored_rows("Get_DeviceTable"):
            if "ObjectId" in rule.get("match", {}):
                listed[int(rule["match"]["ObjectId"])].add(row["id"])
        self.assertEqual(dict(listed), dict(installed))
        for _, place in stored_rows("Get_ObjectTable"):
            if place["id"] in installed:
                self.assertNotIn("не установлены", place["note"], place["obj"])

    def test_wired_meters_are_the_pulse_counters_channels(self):
        wired = {row["deviceId"] for _, counter in stored_rows("Get_SalvenTable") for row in counter["channels"]}
        connected = {row["id"] for _, row in stored_rows("Get_DeviceTable") if row["connectType"] == 1}
        self.assertEqual(connected, wired)

    def test_subscribers_spelt_alike(self):
        names = {row["id"]: row["name"] for _, row in stored_rows("Get_AbonentsTable")}
        known = set(names.values())
        said = []
        for _, row in stored_rows("Get_ObjectTable"):
            said.append((row["abonentId"], row["abonentName"]))
        for _, place in stored_rows("Get_DeviceList"):
            if "abonentId" in place:
                said.append((place["abonentId"], place["abonentInfo"]))
        for _, place in stored_rows("Get_PeriodValues"):
            said.append((place["abonentId"], place["abonentInfo"]))
        for _, row in stored_rows("Get_ErrorFlags"):
            said.append((row["abonentId"], row["abonentInfo"]))
        for rule in rules("Search"):
            if rule.get("match", {}).get("Type") == "2":
                for row in rule["envelope"]["data"][1:]:
                    said.append((int(row[0]), row[1]))
        for _, row in stored_rows("Report"):
            for place in row["objects"]:
                self.assertIn(place["abonentName"], known)
        for ident, name in said:
            self.assertEqual(names.get(ident), name, "subscriber %s" % ident)
        for _, row in stored_rows("Get_DeviceTable"):
            if row["abonent"]:
                self.assertIn(row["abonent"], known)
        for _, row in stored_rows("Get_LoRaTable"):
            for item in row["channels"]:
                self.assertIn(item["abonentName"], known)

    def test_subscribers_at_their_objects(self):
        objects = {row["id"]: row for _, row in stored_rows("Get_ObjectTable")}
        addresses = {row["id"]: row["name"] for _, row in stored_rows("Get_AddressTable")}
        companies = {}
        for rule, row in stored_rows("Get_CompanyAddresses"):
            if rule["match"]["CompanyId"] != "0":
                companies[row["id"]] = int(rule["match"]["CompanyId"])
        names = {row["id"]: row["name"] for _, row in stored_rows("Get_CompanyList")}
        for rule, row in stored_rows("Get_AbonentsTable"):
            if "objectId" not in row:
                continue
            place = objects[row["objectId"]]
            self.assertEqual(place["abonentId"], row["id"], row["name"])
            self.assertTrue(row["address"].startswith(addresses[row["addressId"]]), row["name"])
            listed = [r for rule, r in stored_rows("Get_AbonentObjectsList")
                      if rule.get("match", {}).get("AbonentId") == str(row["id"])]
            self.assertEqual(listed, [{"company": names[companies[row["addressId"]]],
                                       "address": addresses[row["addressId"]], "obj": place["obj"]}])

    def test_accounts_have_one_number(self):
        numbers = {row["id"]: row["name"] for _, row in stored_rows("Get_LicAccountTable")}
        known = set(numbers.values())
        for _, row in stored_rows("Get_DevValuesFromAddress"):
            self.assertIn(row["licNum"], known, "meter %s" % row["devId"])
        for _, row in stored_rows("Get_Report"):
            if "abonentCode" in row:
                self.assertIn(row["abonentCode"], known, row["obj"])

    def test_users_of_one_organisation(self):
        companies = {row["id"]: row["name"] for _, row in stored_rows("Get_CompanyList")}
        users = {row["login"]: row for _, row in stored_rows("Get_UsersTable")}
        for rule in rules("Search"):
            table = rule.get("envelope", {}).get("data") or []
            if rule.get("match", {}).get("Type") == "3":
                for ident, login, _, company in table[1:]:
                    self.assertIn(login, users)
                    self.assertEqual(users[login]["companyName"], company, login)
                    self.assertEqual(str(users[login]["id"]), ident, login)
        for row in users.values():
            if row["companyId"]:
                self.assertEqual(companies[row["companyId"]], row["companyName"], row["login"])
        for _, row in stored_rows("Get_UserData"):
            listed = users[row["login"]]
            for key in ("id", "userType", "companyId"):
                self.assertEqual(row.get(key), listed[key], "%s %s" % (row["login"], key))
            if row.get("companyName") is not None:
                self.assertEqual(row["companyName"], listed["companyName"], row["login"])

    def test_search_finds_objects_at_their_address(self):
        addresses = {row["id"]: row["name"] for _, row in stored_rows("Get_AddressTable")}
        at = collections.defaultdict(set)
        for rule, row in stored_rows("Get_ObjectTable"):
            at[int(rule["match"]["AddressId"])].add(row["obj"])
        for rule in rules("Search"):
            if rule.get("match", {}).get("Type") == "1":
                for ident, address, place, _ in rule["envelope"]["data"][1:]:
                    self.assertEqual(addresses[int(ident)], address)
                    self.assertIn(place, at[int(ident)], address)

    def test_alarms_and_meter_state_same_flags(self):
        alarmed = {row["deviceId"] for _, row in stored_rows("Get_ErrorFlags") if row["errors"]}
        flagged = set()
        for _, place in stored_rows("Get_DeviceList"):
            for row in place.get("devices", [place]):
                if row["lastFlags"]:
                    flagged.add(row["id"])
        self.assertEqual(flagged, alarmed)

    def test_lora_channels_fit(self):
        """Each channel's unit fits its title, and its model is one of the device's maker: the
        maker of the model that speaks the device's data format."""
        units = {5: {10, 11}, 45: {10}, 44: {10}, 4: {9, 34}, 2: {2}}
        makers = {m["data"]["loraDataFormat"]: m["manufId"] for m in self.models.values()
                  if "loraDataFormat" in m["data"]}
        names = {ident: row["name"] for ident, row in self.makers.items()}
        for _, device in stored_rows("Get_LoRaDevice"):
            maker = makers.get(device["loraDataFormat"])
            for row in device["channels"]:
                if not row:
                    continue
                if "titleId" in row:
                    self.assertIn(row["edId"], units.get(row["titleId"], set()), "channel %s" % row["id"])
                self.assertEqual(self.models[row["modelId"]]["manufId"], row["manufId"], "channel %s" % row["id"])
                if maker:
                    self.assertEqual(row["manufId"], maker, "channel %s of %s" % (row["id"], device["devEUI"]))
        for _, device in stored_rows("Get_LoRaTable"):
            maker = makers.get(device["loraDataFormat"])
            for row in device["channels"]:
                if maker:
                    self.assertEqual(row["manufName"], names[maker], "channel %s" % row["id"])

    # --- readings --------------------------------------------------------------------------

    def readings(self):
        """(meter, day, channel) -> value -> views, from every view that shows readings."""
        said = collections.defaultdict(lambda: collections.defaultdict(set))

        def add(view, meter, day, value):
            if value.get("val") not in (None, ""):
                said[(meter, day, channel(value))][float(value["val"])].add(view)

        for rule, _ in stored_rows("Get_DevValues"):
            meter = int(rule["match"]["DeviceId"])
            kind = rule["match"]["Period"]
            data = rule["envelope"]["data"]
            for index, row in enumerate(data):
                if kind == "month":
                    day = MONTH + datetime.timedelta(days=index)
                elif kind == "year":
                    day = datetime.date(YEAR, index + 2, 1) - datetime.timedelta(days=1) if index < 11 \
                        else datetime.date(YEAR, 12, 31)
                elif kind == "day" and index == len(data) - 1:
                    day = TODAY
                else:
                    continue
                for value in row["valTable"]:
                    add("one meter's %s" % kind, meter, day_text(day), value)
        for _, place in stored_rows("Get_PeriodValues"):
            for device in place["devices"]:
                for index, values in enumerate(device["valTable"]):
                    for value in values:
                        add("readings table", device["id"], day_text(MONTH + datetime.timedelta(days=index)), value)
        for rule, row in stored_rows("Get_TechnicalData"):
            for value in row["values"]:
                add("technological data", int(rule["match"]["DeviceId"]), row["date"][:10], value)
        whole = {"StartDate": day_text(BEGIN), "EndDate": day_text(PERIOD_END)}
        for ident in self.meters:
            answer = self.ask("Report", deviceId=ident, dateStart=whole["StartDate"], dateEnd=whole["EndDate"])
            for address in answer.get("data", []):
                for place in address["objects"]:
                    for device in place["devices"]:
                        for row in device["devValues"]:
                            for value in row["values"]:
                                add("template report", ident, row["date"][:10], value)
            answer = self.ask("Get_Report", DeviceId=ident, **whole)
            for row in answer.get("data", []):
                for value in row.get("values", []):
                    add("report builder", ident, row["date"][:10], value)
        for rule in rules("Get_Report"):
            match = rule.get("match", {})
            if "AddressId" not in match:
                continue
            asked = dict(match, ObjType="0", **whole)
            for place in self.ask("Get_Report", **asked).get("data", []):
                for device in place["devices"]:
                    ident = self.meter_of_serial(device["zavNum"], "report builder")
                    for when, values in (("startDate", "startValues"), ("endDate", "endValues")):
                        for value in device[values]:
                            add("report builder", ident, device[when][:10], value)
        # The upload answers the readings of its rows' day.
        for rule in rules("Get_DevValuesFromAddress"):
            match = rule.get("match", {})
            if "ResCode" in match:
                for row in self.ask("Get_DevValuesFromAddress", **dict({"Date": day_text(TODAY)}, **match))["data"]:
                    for value in row["values"]:
                        add("upload", row["devId"], row["date"][:10], value)
        return said

    def test_same_reading_in_every_view(self):
        said = self.readings()
        views = set()
        for values in said.values():
            for sources in values.values():
                views |= sources
        for view in ("one meter's month", "one meter's year", "readings table", "technological data",
                     "template report", "report builder", "upload"):
            self.assertIn(view, views)
        contradictions = ["%s: %s" % (key, {v: sorted(s) for v, s in values.items()})
                          for key, values in sorted(said.items()) if len(values) > 1]
        self.assertEqual(contradictions, [])
        # Counters never run below zero (temperatures may), and a later year's readings of a
        # counter are above an earlier year's.
        years = collections.defaultdict(lambda: collections.defaultdict(list))
        for (meter, day, key), values in said.items():
            if int(key.split("/")[0]) in COUNTERS:
                for value in values:
                    self.assertGreaterEqual(value, 0, "meter %s on %s" % (meter, day))
                    years[(meter, key)][day[:4]].append(value)
        for (meter, key), by_year in years.items():
            ordered = [by_year[year] for year in sorted(by_year)]
            for earlier, later in zip(ordered, ordered[1:]):
                self.assertLessEqual(max(earlier), min(later), "meter %s, %s" % (meter, key))


if __name__ == "__main__":
    unittest.main()
