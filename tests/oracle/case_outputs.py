#!/usr/bin/python3
"""Checks tessaly-cli's case outputs against its JSON Lines of the same read.

  case_outputs.py sqlite CASE.DB RECORDS.JSONL SOURCES.TSV
      the sources table is the sources manifest (--sources) of the read; every record of the JSON Lines, in order, is a row of the records table
      with every field equal (numbers as integers, texts as texts, null as
      NULL); each time's _us column is its UTC instant, NULL for a local
      time; source_id names the source whose evidence_path is the file.
  case_outputs.py timesketch LINES.JSONL RECORDS.JSONL
      each record's UTC times are its lines, in order, each with message,
      datetime, timestamp and timestamp_desc, a datetime in UTC that is the
      timestamp, and the record's fields; a local time is never a line.

Prints what differs and exits 1, or exits 0.
"""
import datetime
import json
import sqlite3
import sys

TIMES = ["primary_time", "secondary_time", "expiry_time", "last_checked_time",
         "creation_time", "post_check_time"]
EPOCH = datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)
problems = []


def say(text):
    if len(problems) < 20:
        problems.append(text)


YEAR_10000 = 253402300800000000  # microseconds; ISO 8601 years have four digits


def days_from_civil(year, month, day):
    """Days since 1970-01-01 of a proleptic Gregorian date (any year)."""
    year -= month <= 2
    era = year // 400
    of_era = year - era * 400
    of_year = (153 * (month + (-3 if month > 2 else 9)) + 2) // 5 + day - 1
    of_era_days = of_era * 365 + of_era // 4 - of_era // 100 + of_year
    return era * 146097 + of_era_days - 719468


def utc_micros(text):
    """A UTC time's microseconds since 1970 from its ISO text; None if local."""
    if text is None or not text.endswith("Z"):
        return None
    day, clock = text[:-1].split("T")
    year, month, mday = day.lstrip("+").rsplit("-", 2)
    whole, _, fraction = clock.partition(".")
    hour, minute, second = (int(n) for n in whole.split(":"))
    seconds = days_from_civil(int(year), int(month), int(mday)) * 86400 + \
        hour * 3600 + minute * 60 + second
    return seconds * 1000000 + int((fraction + "000000")[:6])


def records_of(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f]


def check_sqlite(db_path, jsonl_path, manifest_path):
    records = records_of(jsonl_path)
    db = sqlite3.connect("file:" + db_path + "?mode=ro", uri=True)
    db.row_factory = sqlite3.Row
    rows = db.execute("select * from records order by id").fetchall()
    if len(rows) != len(records):
        say(f"{len(rows)} rows, {len(records)} records")
    sources = {row["id"]: row for row in db.execute("select * from sources")}
    for i, (row, record) in enumerate(zip(rows, records)):
        if list(record) != [k for k in row.keys()][2:2 + len(record)]:
            say(f"record {i}: columns {row.keys()}")
        for key, value in record.items():
            if row[key] != value or type(row[key]) is not type(value):
                say(f"record {i} {key}: {row[key]!r} in the database, {value!r} in JSON Lines")
        for key in TIMES:
            if row[key + "_us"] != utc_micros(record[key]):
                say(f"record {i} {key}_us: {row[key + '_us']} for {record[key]}")
        source = sources.get(row["source_id"])
        if source is None or source["evidence_path"] != record["file"]:
            say(f"record {i}: source {row['source_id']} for {record['file']}")
    with open(manifest_path, encoding="utf-8") as f:
        manifest = [line.rstrip("\n").split("\t") for line in f][1:]
    listed = [["" if v is None else str(v) for v in list(s)[1:]] for s in sources.values()]
    if listed != manifest:
        say(f"sources {listed}, manifest {manifest}")


def expected_lines(record):
    """The UTC times a record's lines hold, in order."""
    times = []
    for key in TIMES:
        micros = utc_micros(record[key])
        if micros is None or micros >= YEAR_10000:
            continue
        if key == "secondary_time" and record["kind"] == "history" and \
                record[key] == record["primary_time"]:
            continue
        times.append(micros)
    return times


def check_timesketch(lines_path, jsonl_path):
    records = records_of(jsonl_path)
    lines = records_of(lines_path)
    at = 0
    for i, record in enumerate(records):
        for micros in expected_lines(record):
            if at >= len(lines):
                say(f"record {i}: no line for {micros}")
                return
            line = lines[at]
            at += 1
            head = list(line)[:4]
            if head != ["message", "datetime", "timestamp", "timestamp_desc"]:
                say(f"line {at}: begins {head}")
                continue
            moment = datetime.datetime.fromisoformat(line["datetime"])
            if moment.utcoffset() != datetime.timedelta(0):
                say(f"line {at}: datetime {line['datetime']} is not UTC")
            if (moment - EPOCH) // datetime.timedelta(microseconds=1) != line["timestamp"]:
                say(f"line {at}: datetime {line['datetime']}, timestamp {line['timestamp']}")
            if line["timestamp"] != micros:
                say(f"line {at}: timestamp {line['timestamp']}, the record's time {micros}")
            if not line["timestamp_desc"] or not line["message"]:
                say(f"line {at}: empty description or message")
            about = record["url"] or record["location"] or record["file"]
            if not line["message"].startswith(about + " ("):
                say(f"line {at}: message {line['message']!r}")
            if {k: v for k, v in line.items() if k not in head} != record:
                say(f"line {at}: fields differ from record {i}")
    if at != len(lines):
        say(f"{len(lines) - at} lines more than the records' UTC times")


if __name__ == "__main__":
    if sys.argv[1] == "sqlite":
        check_sqlite(*sys.argv[2:5])
    else:
        check_timesketch(*sys.argv[2:4])
    for p in problems:
        print(p)
    sys.exit(1 if problems else 0)
