#!/usr/bin/env python3
"""A whole shift on the virtual station, as a script on the line would run it.

Twenty units, one unattended program run each (test firmware, check-all, working
firmware), under a Russian locale, with scenarios that fail some of them. The operator
answers the number prompt; two units come back under their numbers: one that failed is
retested the next day, one that passed is run again the same afternoon. The journal is
then read with Python's csv module in the dialect docs/records.md gives, and the report,
its export of the units and one unit's history are made over it; all must tell what the
scenarios imply.

    shift_test.py TESTPN420 [WORK_FOLDER]
"""
import csv
import glob
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

STATION = "stand-1"

# Unit number -> (scenario lines, actions). Every other unit is healthy and runs the
# usual three actions.
USUAL = ["ActProbe20", "ActTAll", "ActPN420"]
SPECIAL = {
    # The General test fails: check-all stops there, the working firmware still goes in.
    4: (["unit 3D00 result 0xFB"], USUAL),
    # The General test fails the first time only; check-all again passes (a retest).
    9: (["unit 3D00/1 result 0xFB"], ["ActProbe20", "ActTAll", "ActTAll", "ActPN420"]),
    # The power-line link test loses 11 of 50 answers.
    13: (["network lose after 39"], USUAL),
    # IND never changes: the Indication test fails.
    17: (["stand ind stuck high"], USUAL),
}
UNITS = 20
FAILED_UNITS = {4, 13, 17}
RETESTED_UNITS = {9}
# Units run again under their number, healthy: (unit, calendar of the run).
AGAIN = [(13, "2026-12-16 08:00:00"), (2, "2026-12-15 15:00:00")]
# What the units come to by their numbers.
UNFINISHED_BY_NUMBER = {4, 17}
RETESTED_BY_NUMBER = {9, 13}
# Records of one healthy unit: the two loads, the eleven tests and check-all's own.
RECORDS_OF_A_HEALTHY_UNIT = 14


def number_of(unit):
    return "SN-%02d" % unit


def fail(text):
    print("FAIL: " + text, file=sys.stderr)
    sys.exit(1)


def run_shift(program, work):
    home = os.path.join(work, "home")
    config = os.path.join(home, "config", "Kelvorn")
    os.makedirs(config, exist_ok=True)
    # A revision must be chosen: on a fresh install none is, and the power-supply test
    # fails by design.
    with open(os.path.join(config, "TestPN420.conf"), "w", encoding="utf-8") as f:
        f.write("[TFmMain]\nRbRev6_Checked=true\n[Records]\nAskUnitNumber=true\n")
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env = dict(os.environ)
    env.update({
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_RUNTIME_DIR": runtime,
        "LC_ALL": "ru_RU.UTF-8",
        "QT_QPA_PLATFORM": "offscreen",
    })
    program_runs = []
    for unit in range(1, UNITS + 1):
        lines, actions = SPECIAL.get(unit, ([], USUAL))
        minutes = (unit - 1) * 20
        calendar = "2026-12-15 %02d:%02d:00" % (8 + minutes // 60, minutes % 60)
        # A test that failed once fails the run, retested or not.
        program_runs.append((unit, calendar, lines, actions, 1 if unit in FAILED_UNITS | RETESTED_UNITS else 0))
    for unit, calendar in AGAIN:
        program_runs.append((unit, calendar, [], USUAL, 0))
    for n, (unit, calendar, lines, actions, expected) in enumerate(program_runs):
        scenario = os.path.join(work, "run-%02d.scenario" % n)
        with open(scenario, "w", encoding="utf-8") as f:
            f.write("station %s\n" % STATION)
            f.write("calendar %s\n" % calendar)
            f.write("operator unit-number %s\n" % number_of(unit))
            f.write("".join(line + "\n" for line in lines))
        command = [program, "--virtual-station", "--scenario", scenario]
        for action in actions:
            command += ["--run", action]
        done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
        if done.returncode != expected:
            fail("unit %d: exit code %d, expected %d\n%s" % (unit, done.returncode, expected,
                                                            done.stderr.decode("utf-8", "replace")))
    return env, os.path.join(home, "data", "Kelvorn", "TestPN420", "virtual-station")


def read_journal(data):
    files = sorted(glob.glob(os.path.join(data, "journal", "*.csv")))
    if len(files) != 1 or not os.path.basename(files[0]).endswith("-" + STATION + ".csv"):
        fail("journal files: %s" % files)
    with open(files[0], encoding="utf-8-sig", newline="") as f:
        rows = list(csv.DictReader(f, delimiter=";"))
    return rows


def check_journal(rows):
    runs = {}
    for row in rows:
        if None in row or None in row.values():
            fail("a row with the wrong number of fields: %r" % row)
        if not row["Прогон"]:
            fail("a row without its unit run: %r" % row)
        if row["Станция"] != STATION:
            fail("a row of another station: %r" % row)
        failed = row["Итог"] == "Ошибка" or row["Итог"].startswith("не выполнено")
        if failed and not row["Причина"]:
            fail("a failed row without its reason: %r" % row)
        if not re.fullmatch(r"\d+\.\d", row["Длительность (с)"]) or not row["Длительность (мс)"].isdigit():
            fail("a duration not written as a number with a point: %r" % row)
        runs.setdefault(row["Прогон"], []).append(row)
    if len(runs) != UNITS + len(AGAIN):
        fail("%d unit runs, expected %d" % (len(runs), UNITS + len(AGAIN)))
    first_runs = {}
    for run_id, records in runs.items():
        if not re.fullmatch(re.escape(STATION) + r"-2026121[56]-\d{6}-1-[0-9a-f]{8}", run_id):
            fail("unit run id %r" % run_id)
        if records[0]["Действие"] != "ActProbe20" or records[-1]["Действие"] != "ActPN420":
            fail("unit run %s does not go from the test firmware to the working one" % run_id)
        numbers = {r["Номер УОО"] for r in records}
        if len(numbers) != 1:
            fail("unit run %s with the numbers %r" % (run_id, numbers))
        number = numbers.pop()
        if number not in first_runs or records[0]["Дата"] + records[0]["Время"] < first_runs[number][0]["Дата"] + \
                first_runs[number][0]["Время"]:
            first_runs[number] = records
        for r in records:
            # The message test keeps its faulty messages; no other action has any.
            if (r["Действие"] == "ActLineMsg") != (r["Ошибочных сообщений"] != ""):
                fail("faulty messages %r in a record of %s" % (r["Ошибочных сообщений"], r["Действие"]))
    for unit in range(1, UNITS + 1):
        records = first_runs.get(number_of(unit))
        if records is None:
            fail("no unit run numbered %s" % number_of(unit))
        failures = [r for r in records if r["Итог"] == "Ошибка" and r["Действие"] != "ActTAll"]
        if unit in FAILED_UNITS or unit in RETESTED_UNITS:
            if len(failures) != 1:
                fail("unit %d: %d failed test records, expected 1" % (unit, len(failures)))
        elif failures or len(records) != RECORDS_OF_A_HEALTHY_UNIT:
            fail("unit %d: %d records, failures %r" % (unit, len(records), failures))
    reasons = {r["Действие"]: r["Причина"] for r in rows if r["Итог"] == "Ошибка" and r["Действие"] != "ActTAll"}
    if "Нет изменения уровня на вых. IND" not in reasons.get("ActTIndication", ""):
        fail("the Indication test's reason: %r" % reasons.get("ActTIndication"))
    return runs


def check_report(program, env, work, rows_of_shift):
    out = os.path.join(work, "report.html")
    done = subprocess.run([program, "--virtual-station", "--report", "--out", out], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    if done.returncode != 0:
        fail("--report: exit code %d\n%s" % (done.returncode, done.stderr.decode("utf-8", "replace")))
    with open(out, encoding="utf-8") as f:
        page = f.read()
    import xml.dom.minidom
    try:
        xml.dom.minidom.parseString(page.encode("utf-8"))
    except Exception as e:  # the page is well-formed XML as well as HTML5
        fail("the report does not parse: %s" % e)
    # The page as a reader sees it: text only, charts left out, blanks made one.
    text = re.sub(r"<svg.*?</svg>|<style.*?</style>", " ", page, flags=re.S)
    text = html.unescape(re.sub(r"<[^>]+>", " ", text))
    text = re.sub(r"\s+", " ", text.replace("\u00a0", " "))
    first_pass = UNITS - len(UNFINISHED_BY_NUMBER) - len(RETESTED_BY_NUMBER)
    totals = "%d %d %d %d %d %s %%" % (len(rows_of_shift), UNITS, first_pass, len(RETESTED_BY_NUMBER),
                                       len(UNFINISHED_BY_NUMBER), percent(first_pass, UNITS))
    for expected in ["Пропущено строк: 0", STATION + " " + totals, "Всего " + totals,
                     "УОО с номером: %d из %d (их прогонов: %d)" % (UNITS, UNITS, UNITS + len(AGAIN)),
                     "Ошибка клавиатуры 2", "Зафиксировано 11 ошибок 1",
                     "Нет изменения уровня на вых. IND 1", "УОО № " + number_of(13)]:
        if expected not in text:
            fail("the report does not say %r" % expected)
    # The measurement charts draw the limits the tests apply.
    for limit in [">предел 10<", ">предел 0<"]:
        if limit not in page:
            fail("the report draws no %r" % limit)
    return page


def check_export(program, env, work):
    out = os.path.join(work, "units.csv")
    done = subprocess.run([program, "--virtual-station", "--report", "--format", "csv", "--out", out], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    if done.returncode != 0:
        fail("--format csv: exit code %d\n%s" % (done.returncode, done.stderr.decode("utf-8", "replace")))
    with open(out, encoding="utf-8-sig", newline="") as f:
        units = {row["Номер УОО"]: row for row in csv.DictReader(f, delimiter=";")}
    if len(units) != UNITS:
        fail("the export has %d units, expected %d" % (len(units), UNITS))
    for unit in range(1, UNITS + 1):
        row = units[number_of(unit)]
        result = "не закончен" if unit in UNFINISHED_BY_NUMBER else \
            "после повторной проверки" if unit in RETESTED_BY_NUMBER else "с первого раза"
        runs = str(1 + sum(1 for again, _ in AGAIN if again == unit))
        if row["Итог"] != result or row["Прогонов"] != runs or row["Станция"] != STATION:
            fail("the export's row of unit %d: %r" % (unit, row))
        failed = unit in FAILED_UNITS | RETESTED_UNITS
        if failed != (row["Действие первого отказа"] != "") or failed != (row["Причина первого отказа"] != ""):
            fail("the export's first failure of unit %d: %r" % (unit, row))
    if not units[number_of(13)]["Последняя запись"].startswith("2026-12-16 "):
        fail("unit 13's last record: %r" % units[number_of(13)])
    if units[number_of(13)]["Действие первого отказа"] != "ActTNet":
        fail("unit 13's first failure: %r" % units[number_of(13)])


def check_history(program, env, work, runs):
    out = os.path.join(work, "unit.html")
    done = subprocess.run([program, "--virtual-station", "--report", "--unit", number_of(13), "--out", out], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    if done.returncode != 0:
        fail("--unit: exit code %d\n%s" % (done.returncode, done.stderr.decode("utf-8", "replace")))
    with open(out, encoding="utf-8") as f:
        page = f.read()
    mine = [run_id for run_id, records in runs.items() if records[0]["Номер УОО"] == number_of(13)]
    others = [run_id for run_id in runs if run_id not in mine]
    if len(mine) != 2 or any("Прогон " + run_id not in page for run_id in mine) or \
            any(run_id in page for run_id in others):
        fail("the history of %s names the runs wrongly" % number_of(13))


def percent(part, whole):
    return ("%.1f" % (100.0 * part / whole)).replace(".", ",")


def main():
    if len(sys.argv) < 2:
        fail("usage: shift_test.py TESTPN420 [WORK_FOLDER]")
    program = os.path.abspath(sys.argv[1])
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="testpn420-shift-")
    os.makedirs(work, exist_ok=True)
    try:
        env, data = run_shift(program, work)
        rows = read_journal(data)
        runs = check_journal(rows)
        check_report(program, env, work, rows)
        check_export(program, env, work)
        check_history(program, env, work, runs)
    finally:
        if len(sys.argv) <= 2:
            shutil.rmtree(work, ignore_errors=True)
    print("a shift of %d units: %d journal rows, the report made" % (UNITS, len(rows)))


if __name__ == "__main__":
    main()
