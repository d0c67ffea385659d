#!/usr/bin/python3
"""Prints what the ESE library (python3-libesedb) reads from databases.

Usage: esedb_rows.py FILE...

For each FILE one line "file<TAB>path", then for each table of its catalog
one line "table<TAB>name<TAB>rows" (or "table<TAB>name<TAB>error<TAB>message"
when the library cannot count its rows) followed by one line per row:
"row" and then, tab-separated, "column=value" for every column: integers in
decimal, texts hex-encoded as UTF-8, binary values hex-encoded, "-" for a
value that is not set, "!" for one the library cannot read. A file the
library cannot open gives "error<TAB>message". Exits 3 when the library is
missing.
"""
import sys

try:
    import pyesedb
except ImportError:
    sys.exit(3)

INTEGER_TYPES = {1, 2, 3, 4, 14, 15, 17}
TEXT_TYPES = {10, 12}


def value(record, index):
    kind = record.get_column_type(index)
    try:
        if kind in INTEGER_TYPES:
            number = record.get_value_data_as_integer(index)
            if number is None:
                return "-"
            # The integer as its column's bits, unsigned.
            bits = {1: 8, 2: 8, 3: 16, 17: 16, 4: 32, 14: 32, 15: 64}[kind]
            return str(number % (1 << bits))
        if record.is_long_value(index):
            data = record.get_value_data_as_long_value(index).data
            if kind in TEXT_TYPES and data is not None:
                data = data.decode("utf-16-le").encode("utf-8")
        elif kind in TEXT_TYPES:
            text = record.get_value_data_as_string(index)
            data = None if text is None else text.encode("utf-8")
        else:
            data = record.get_value_data(index)
    except Exception:
        return "!"
    return "-" if data is None else data.hex()


def main():
    for path in sys.argv[1:]:
        print("file\t" + path)
        handle = pyesedb.file()
        try:
            handle.open(path)
        except Exception as error:
            print("error\t" + str(error).replace("\n", " ").replace("\t", " "))
            continue
        for t in range(handle.number_of_tables):
            table = handle.get_table(t)
            try:
                count = table.number_of_records
            except Exception as error:
                print("table\t%s\terror\t%s" % (table.name, str(error).replace("\t", " ")))
                continue
            print("table\t%s\t%d" % (table.name, count))
            for r in range(count):
                record = table.get_record(r)
                cells = ["row"]
                for index in range(record.number_of_values):
                    cells.append("%s=%s" % (record.get_column_name(index), value(record, index)))
                print("\t".join(cells))
        handle.close()


main()
