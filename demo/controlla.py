#!/usr/bin/env python3
"""Checks what the demo left: the picture of the main window, the definitions and descriptions
databases of the data folder filled by the download and, with --result, the elaboration the
headless demo ran ("Vendite per zona e agente": zones with their agents, a subtotal per zone and
the grand total): every subtotal must equal the sum of its zone's agents and the grand total the
sum of the subtotals, column by column, read from the work database; on every row each part must
be at most its whole (the amount sold to large retailers at most the amount); the picture must
show the result's first data row whole, not covered by the header strip above it; and the data
sets of the headless demo's first "Nuovo ( da Filtro )" must be stored whole for every system the
definitions list. Given the copy of the result the demo's run on the data server left (--copy,
before it ran the same elaboration again without the server, on the data sets it downloaded),
the two results must hold the same rows with the same figures, and the same checks.
A data folder without the databases or tables the login's download fills (Kyx closed before that
download was over) is told as such. Without --result (the demo with a display, where Kyx saves
the picture once its login is over) a missing picture is told, not an error: Kyx was closed before
its main window was ready.

Usage: controlla.py DATA_FOLDER PICTURE [--result [CONNECTED_COPY]]
       controlla.py --copy DATA_FOLDER CONNECTED_COPY   (keeps the result now in the work database)
       controlla.py --year DATA_FOLDER SAMPLE YEAR
         the result of "Vendite per zona e agente" for YEAR holds each agent's amount and the total
         as sqlite3 sums them from the data server's sample (its file SAMPLE) for that year within
         the limits of the sample's first user: no row at all for a year outside them.
       controlla.py --check DATA_FOLDER downloaded|elaborated   (exit status only, for waiting)
       controlla.py --check DATA_FOLDER filtro=KEY:CODE|prodotto=CODE|descritti|scaricati
         filtro: the user filter holds, for KEY, only the value "=" CODE (the raw code);
         prodotto: the result of "Prodotti per linea" is complete and its product rows are all CODE;
         descritti: the result of "Zone e agenti" is complete and every zone and agent on it has a
         description in the descriptions database (the grid would show "*** non codificato ***");
         scaricati: data set 1 is stored whole for every system of the definitions (below).
"""
import collections
import os
import sqlite3
import subprocess
import sys


def count(path, table):
    con = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    # The tables declare the program's case-blind collation; a plain one serves for reading.
    con.create_collation("JET", lambda a, b: (a.lower() > b.lower()) - (a.lower() < b.lower()))
    try:
        return con.execute("SELECT COUNT(*) FROM %s" % table).fetchone()[0]
    finally:
        con.close()


# Value columns of the result table for the demo's layout, with their titles: c001 is the zone,
# c003 the agent, c007 a formula the grid computes. The row key c000 carries the row kind in its
# 7th character: "2" detail, "3" subtotal, "4" grand total.
VALUE_TITLES = (("c005", "Quantit\u00e0"), ("c006", "Importo"), ("c008", "Importo grande distribuzione"),
                ("c009", "Costo"))
VALUE_COLUMNS = tuple(column for column, _ in VALUE_TITLES)


def figures(values):
    """Values as the grid shows them: thousands separated, two decimals, each after its title."""
    return ", ".join("%s %s" % (title, "-" if v is None else "{:,.2f}".format(v))
                     for (_, title), v in zip(VALUE_TITLES, values))


def rows(path, sql):
    con = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    con.create_collation("JET", lambda a, b: (a.lower() > b.lower()) - (a.lower() < b.lower()))
    try:
        return con.execute(sql).fetchall()
    finally:
        con.close()


# A part and its whole among the value columns: the amount sold to large retailers ("GD") is part
# of the amount.
PARTS = (("c008", "c006"),)


def parts_within_wholes(table, where):
    """Every row's part at most its whole; table rows are (c000, c001, c003, VALUE_COLUMNS...)."""
    ok = True
    for key, zone, agent, *values in table:
        value = dict(zip(VALUE_COLUMNS, values))
        for part, whole in PARTS:
            if (value[part] or 0.0) > (value[whole] or 0.0) + 0.005:
                print("controlla: %s, row %s (%s %s): %s %.2f is more than its whole, %s %.2f"
                      % (where, key.strip(), zone.strip(), (agent or "").strip(), dict(VALUE_TITLES)[part],
                         value[part], dict(VALUE_TITLES)[whole], value[whole] or 0.0), file=sys.stderr)
                ok = False
    return ok


def result_rows(path):
    """The result's rows as they are compared: every column, in row-key order, numbers to the cent."""
    out = []
    for row in rows(path, "SELECT * FROM DATI ORDER BY c000"):
        out.append(tuple(round(v, 2) if isinstance(v, float) else v for v in row))
    return out


def same_as_connected(data, copy):
    """The result in the work database (the run without the server) holds the rows and figures of
    the copy of the run on the data server."""
    if not os.path.isfile(copy):
        print("controlla: no copy of the connected result at %s" % copy, file=sys.stderr)
        return False
    connected, local = result_rows(copy), result_rows("%s/KYX_3.MDB" % data)
    table = rows(copy, "SELECT c000, c001, c003, %s FROM DATI" % ", ".join(VALUE_COLUMNS))
    ok = parts_within_wholes(table, "connected result")
    if connected != local:
        print("controlla: the run without the server gave %d rows, the run on the data server %d; they differ"
              % (len(local), len(connected)), file=sys.stderr)
        for c, l in zip(connected, local):
            if c != l:
                print("controlla: first difference: connected %s, local %s" % (c, l), file=sys.stderr)
                break
        return False
    print("controlla: the run without the server gave the same %d rows as the run on the data server" % len(local))
    return ok


def copy_result(data, copy):
    """Keeps the result now in the work database in the file `copy` (an SQLite database)."""
    if os.path.exists(copy):
        os.remove(copy)
    source = sqlite3.connect("file:%s/KYX_3.MDB?mode=ro" % data, uri=True)
    target = sqlite3.connect(copy)
    try:
        source.backup(target)
    finally:
        target.close()
        source.close()
    return 0


def check_result(data):
    table = rows("%s/KYX_3.MDB" % data, "SELECT c000, c001, %s FROM DATI" % ", ".join(VALUE_COLUMNS))
    details, subtotals, totals = {}, {}, []
    for key, zone, *values in table:
        kind = key[6:7]
        values = [v or 0.0 for v in values]
        if kind == "2":
            acc = details.setdefault(zone, [0.0] * len(values))
            for i, v in enumerate(values):
                acc[i] += v
        elif kind == "3":
            subtotals[zone] = values
        elif kind == "4":
            totals.append(values)
    ok = bool(details) and len(totals) == 1 and set(details) == set(subtotals)
    for zone, expected in details.items():
        got = subtotals.get(zone)
        if got is None or any(abs(a - b) > 0.005 for a, b in zip(expected, got)):
            print("controlla: subtotal of %s is %s; its agents add up to %s"
                  % (zone, figures(got) if got else "missing", figures(expected)),
                  file=sys.stderr)
            ok = False
    if totals:
        expected = [sum(v[i] for v in subtotals.values()) for i in range(len(VALUE_COLUMNS))]
        if any(abs(a - b) > 0.005 for a, b in zip(expected, totals[0])):
            print("controlla: grand total %s; the subtotals add up to %s" % (figures(totals[0]), figures(expected)),
                  file=sys.stderr)
            ok = False
    print("controlla: result with %d zones, %d agent rows, grand total %s"
          % (len(subtotals), sum(1 for r in table if r[0][6:7] == "2"), figures(totals[0]) if totals else "none"))
    if not parts_within_wholes(rows("%s/KYX_3.MDB" % data, "SELECT c000, c001, c003, %s FROM DATI"
                                     % ", ".join(VALUE_COLUMNS)), "result"):
        ok = False
    if not ok:
        print("controlla: the elaboration's result is incomplete, its totals do not add up or a part is more than "
              "its whole", file=sys.stderr)
    return ok


# The picture's pixels, read through ImageMagick (which took the picture) as a binary PPM.
def pixels(picture):
    ppm = subprocess.run(["convert", picture, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    fields, pos = [], 0
    while len(fields) < 4:  # "P6", width, height, maximum, each after blanks or comments
        while ppm[pos:pos + 1].isspace():
            pos += 1
        if ppm[pos:pos + 1] == b"#":
            pos = ppm.index(b"\n", pos)
            continue
        end = pos
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    data = ppm[pos + 1:]
    return width, height, lambda x, y: data[3 * (y * width + x):3 * (y * width + x) + 3]


# A column two pixels inside the grid's first cell, for the main window's first placement on Xvfb
# (630 x 400 at the top left) with the fonts of .ci/install: the cell's left margin holds no text,
# so going down it crosses only backgrounds and the lines between rows.
PROBE_X = 168
TOP = 30      # below the toolbar
BOTTOM = 25   # above the status bar


def first_row_whole(picture):
    """The result's first data row is whole: going down the first cell's margin, the bands of the
    title and of the header strip (the window's face colour, as the toolbar's background) are
    followed by row bands; the strip is no taller than one line of headings, and the first row is
    as tall as the second, starts right under the strip's edge and shows text (at least a third as
    much as the second)."""
    width, height, at = pixels(picture)
    face = collections.Counter(at(x, 2) for x in range(width)).most_common(1)[0][0]
    bands, y = [], TOP
    while y < height - BOTTOM:
        colour, start = at(PROBE_X, y), y
        while y < height - BOTTOM and at(PROBE_X, y) == colour:
            y += 1
        if y - start >= 3:
            bands.append((colour, start, y - start))
    heads = 0
    while heads < len(bands) and bands[heads][0] == face:
        heads += 1
    rows = bands[heads:heads + 2]
    if heads == 0 or len(rows) < 2:
        print("controlla: no header strip followed by two result rows in the picture", file=sys.stderr)
        return False
    strip_end = bands[heads - 1][1] + bands[heads - 1][2]

    # Text is what stands out from the row's own background, taken column by column on the row's
    # top line (a highlighted part of the row, light text on the selection colour, included).
    def ink(band):
        return sum(1 for x in range(PROBE_X, width - 30) for yy in range(band[1] + 1, band[1] + band[2])
                   if max(abs(a - b) for a, b in zip(at(x, yy), at(x, band[1]))) > 96)

    (_, y1, h1), (_, _, h2) = rows
    strip = bands[heads - 1][2]
    # The demo's layout has one line of headings: a strip taller than a row and a half hides a row.
    ok = h1 == h2 and 2 * strip <= 3 * h1 and y1 - strip_end <= 2 and ink(rows[0]) * 3 >= ink(rows[1]) > 0
    print("controlla: header strip %d pixels high, ending at y %d; first row at y %d, %d pixels high (the next %d), "
          "%d text pixels (the next %d)" % (strip, strip_end, y1, h1, h2, ink(rows[0]), ink(rows[1])))
    if not ok:
        print("controlla: the picture's first result row is not whole under the header strip", file=sys.stderr)
    return ok


def data_sets(data):
    """Data set 1 of every system the definitions list (SINF of KYX_0.MDB), as the local data-sets
    list KYX_CARICATI of KYX_2.MDB registers it: (system, records registered, state, rows stored
    in the system's value table), None for a system without it."""
    out = {}
    for (system,) in rows("%s/KYX_0.MDB" % data, "SELECT SINF FROM SINF ORDER BY SINF"):
        system = system.strip()
        found = rows("%s/KYX_2.MDB" % data, "SELECT NUM_REC, STATO FROM KYX_CARICATI WHERE IDX = 1 AND SINF = '%s'"
                     % system.replace("'", "''"))
        if not found:
            out[system] = None
            continue
        stored = rows("%s/KYX_2.MDB" % data, "SELECT COUNT(*) FROM KYX_D0_00F_%s WHERE IDX = 1" % system)[0][0]
        out[system] = (found[0][0], found[0][1], stored)
    return out


def stored_whole(sets):
    """Every system has its data set, complete (state blank), with rows, as many as registered."""
    return bool(sets) and all(s is not None and s[1].strip() == "" and s[0] > 0 and s[0] == s[2]
                              for s in sets.values())


def ready(data, what):
    try:
        if what == "downloaded":
            return count("%s/KYX_0.MDB" % data, "LAYOUT") > 0 and count("%s/KYX_1.MDB" % data, "KYX_DS_20F") > 0
        if what == "elaborated":
            import glob
            return bool(glob.glob("%s/STORICO/KYX_E_*_2.DAT" % data)) and \
                bool(rows("%s/KYX_3.MDB" % data, "SELECT 1 FROM DATI WHERE substr(c000, 7, 1) = '4'"))
        if what.startswith("filtro="):
            key, code = what[len("filtro="):].split(":")
            return rows("%s/KYX_0.MDB" % data, "SELECT OPER, VALO_1 FROM FILTRO WHERE KEY = %d" % int(key)) == \
                [("=", code)]
        if what.startswith("prodotto="):
            # Columns: c001 product line, c002 product; the row kind in the key's 7th character.
            table = rows("%s/KYX_3.MDB" % data, "SELECT substr(c000, 7, 1), c002 FROM DATI")
            products = {p for kind, p in table if kind == "2"}
            return ("4", " ") in table and products == {what[len("prodotto="):]}
        if what == "descritti":
            return described(data)
        if what == "scaricati":
            return stored_whole(data_sets(data))
    except sqlite3.Error:
        return False
    return False


def described(data):
    # Outline rows: the row kind in the key's 7th character ("1" a zone, "2" an agent, "4" the
    # grand total), the key number in its 9th to 11th, the code in c001.
    table = rows("%s/KYX_3.MDB" % data, "SELECT c000, c001 FROM DATI")
    coded = [(int(k[8:11]), c.strip()) for k, c in table if k[6:7] in ("1", "2")]
    if not any(k[6:7] == "4" for k, _ in table) or {k for k, _ in coded} != {7, 8}:
        return False
    for key, code in coded:
        found = rows("%s/KYX_1.MDB" % data, "SELECT S_DS_STAT, S_DS_D_01 FROM KYX_DS_20F "
                     "WHERE S_DS_KEY = %d AND S_DS_CODI = '%s'" % (key, code.replace("'", "''")))
        if len(found) != 1 or found[0][0] == "A" or not (found[0][1] or "").strip():
            return False
    return True


# What the login's download fills: database, table.
DOWNLOADED = (("KYX_0.MDB", "SINF"), ("KYX_0.MDB", "CHIAVI"), ("KYX_0.MDB", "VALORI"),
              ("KYX_0.MDB", "LAYOUT"), ("KYX_1.MDB", "KYX_DS_20F"))


def absent(data):
    """The databases, or "database table", of DOWNLOADED that the data folder lacks."""
    out = []
    for db, table in DOWNLOADED:
        path = "%s/%s" % (data, db)
        if not os.path.isfile(path):
            if db not in out:
                out.append(db)
        elif not rows(path, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = lower('%s')" % table):
            out.append("%s %s" % (db, table))
    return out


# The limits the data server sends its sample's first user (tools/dataserver/generator.cpp): the
# year 2024, the zones NOR and CEN, the customers C00001 to C00050.
FIRST_USER_LIMITS = "K_001 = '2024' AND K_007 IN ('NOR', 'CEN') AND K_009 BETWEEN 'C00001' AND 'C00050'"


def check_year(data, sample, year):
    """The result in the work database ("Vendite per zona e agente", c003 the agent, c006 the
    amount) holds, for each agent and on the grand total row, the amount sqlite3 sums from the
    sample's data set for `year` within the first user's limits; no row when it sums none."""
    expected = {agent: amount for agent, amount in rows(
        sample, "SELECT K_008, sum(V_002_01 + V_002_02 + V_002_03) / 1000.0 FROM \"LIBVEN/KYX_D0_00F\" "
        "WHERE %s AND K_001 = '%s' GROUP BY K_008" % (FIRST_USER_LIMITS, year.replace("'", "''")))}
    if expected:
        expected["Totale"] = sum(expected.values())
    got = {}
    for key, agent, amount in rows("%s/KYX_3.MDB" % data, "SELECT c000, c003, c006 FROM DATI"):
        if key[6:7] in ("2", "4"):
            got["Totale" if key[6:7] == "4" else agent.strip()] = amount or 0.0
    if set(got) != set(expected) or any(abs(got[a] - expected[a]) > 0.005 for a in expected):
        print("controlla: the result for %s: %s; sqlite3 sums %s" % (
            year, sorted((a, "{:,.2f}".format(v)) for a, v in got.items()),
            sorted((a, "{:,.2f}".format(v)) for a, v in expected.items())), file=sys.stderr)
        return 1
    print("controlla: the result for %s: %d agents, total %s, as sqlite3 sums them from the sample"
          % (year, len(expected) - 1 if expected else 0, "{:,.2f}".format(expected.get("Totale", 0.0))))
    return 0


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--year":
        try:
            return check_year(sys.argv[2], sys.argv[3], sys.argv[4])
        except sqlite3.Error as e:
            print("controlla: cannot read the result or the sample: %s" % e, file=sys.stderr)
            return 1
    if len(sys.argv) == 4 and sys.argv[1] == "--check":
        return 0 if ready(sys.argv[2], sys.argv[3]) else 1
    if len(sys.argv) == 4 and sys.argv[1] == "--copy":
        try:
            return copy_result(sys.argv[2], sys.argv[3])
        except sqlite3.Error as e:
            print("controlla: cannot copy the result of %s: %s" % (sys.argv[2], e), file=sys.stderr)
            return 1
    if len(sys.argv) not in (3, 4, 5) or (len(sys.argv) >= 4 and sys.argv[3] != "--result"):
        print(__doc__, file=sys.stderr)
        return 2
    try:
        return checks(sys.argv[1], sys.argv[2], len(sys.argv) >= 4, sys.argv[4] if len(sys.argv) == 5 else None)
    except sqlite3.Error as e:
        print("controlla: cannot read the databases of %s: %s" % (sys.argv[1], e), file=sys.stderr)
        return 1


def checks(data, picture, result, connected=None):
    lacking = absent(data)
    if lacking:
        print("controlla: nothing was downloaded into %s (no %s): Kyx was closed before its login's "
              "download was over (closed early, or the login failed)" % (data, ", ".join(lacking)), file=sys.stderr)
        return 1
    ok = True
    if result:
        ok = check_result(data)
        if connected is not None and not same_as_connected(data, connected):
            ok = False
        sets = data_sets(data)
        for system, s in sorted(sets.items()):
            print("controlla: data set 1 of %s: %s" % (
                system, "missing" if s is None else "%d records registered, state \"%s\", %d stored" % s))
        if not stored_whole(sets):
            print("controlla: the first download of data sets did not store every system whole", file=sys.stderr)
            ok = False
    if not os.path.isfile(picture):
        if result:
            print("controlla: no picture at %s" % picture, file=sys.stderr)
            ok = False
        else:
            print("controlla: no picture of the main window: Kyx was closed before its window was ready")
    else:
        with open(picture, "rb") as f:
            if f.read(8) != b"\x89PNG\r\n\x1a\n":
                print("controlla: %s is not a PNG picture" % picture, file=sys.stderr)
                ok = False
            elif result and not first_row_whole(picture):
                ok = False
    for db, table in DOWNLOADED:
        n = count("%s/%s" % (data, db), table)
        print("controlla: %s %s: %d rows" % (db, table, n))
        if n == 0:
            print("controlla: %s %s is empty: the login's download did not end" % (db, table), file=sys.stderr)
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
