#!/usr/bin/env python3
"""Writes seed inputs of definizioni_fuzz from our data server's replies.

Starts kyx-dataserver on a server database, logs in as the program does and downloads every
definitions file block by block as the login asks for them (the same requests, the same end
marks), then writes the replies in the harness's input form (fuzz/definizioni_fuzz.cpp): byte 0
the path (0 = socket), then segments of a kind byte, three bytes of length and the payload.

  <name>_login         the whole login: every image in the login's order
  <name>_<kind>        one image with the login segment before it (keys and values of the first
                       system of the list, or of each with --all-systems, with its code; elements
                       and drill rows of the first and of the last layout)

Each image is cut at --max-bytes (whole records): a longer one adds little but slows the fuzzer.
With --harness, each seed is run once through the harness, which writes the same login as the
master path reads it (the work files the socket path stored): <seed>_master.

Usage: semi_definizioni.py --server BIN --db FILE --tbl FILE --system CODE --user NAME
                           --password PW --out DIR --name NAME [--max-bytes N] [--no-login]
                           [--all-systems] [--harness BIN]
"""
import argparse
import os
import socket
import subprocess
import sys
import tempfile

# Kinds of the harness, in the order of immagini::Immagine.
AREE, CHIAVI, SISTEMI, VALORI, LAYOUT, ELEMENTI, DRILL, FILTRO, STRUTTURA = range(9)
IN_CORSO, LOGIN = 9, 10
NOMI = ["aree", "chiavi", "sistemi", "valori", "layout", "elementi", "drill", "filtro", "struttura"]

# Offset, records, records per block, wire record length, end-mark position (0 = none): the
# formats the login downloads with (server/immagini_master.cpp).
FORMATI = {
    AREE: (106752, 32, 127, 64, 64),
    CHIAVI: (256, 128, 21, 384, 384),
    SISTEMI: (289664, 64, 21, 384, 0),
    VALORI: (49408, 256, 127, 64, 64),
    LAYOUT: (108800, 256, 14, 576, 576),
    ELEMENTI: (80, 128, 3, 2320, 320),
    DRILL: (0, 1024, 25, 320, 320),
    FILTRO: (0, 128, 127, 64, 64),
    STRUTTURA: (8192, 161, 227, 36, 0),
}


class Collegamento:
    def __init__(self, porta, tabella):
        self.s = socket.create_connection(("127.0.0.1", porta), timeout=30)
        self.da_wire = tabella
        self.in_wire = [0] * 256
        for wire in range(256):
            self.in_wire[tabella[wire]] = wire
        self.risposta()  # the greeting

    def testo(self, wire):
        return bytes(self.da_wire[b] for b in wire).decode("cp1252", "replace")

    def leggi(self, n):
        dati = b""
        while len(dati) < n:
            parte = self.s.recv(n - len(dati))
            if not parte:
                sys.exit("semi_definizioni: the data server hung up")
            dati += parte
        return dati

    def risposta(self):
        testa = self.leggi(6)
        if self.testo(testa[:1]) != "0":
            sys.exit("semi_definizioni: the data server refused a request: %r" % testa)
        lunghezza = int("".join(str(b & 15) for b in testa[1:]))
        return self.leggi(lunghezza) if lunghezza else b""

    def chiedi(self, testo):
        self.s.sendall(bytes(self.in_wire[ord(c)] for c in testo))
        return self.risposta()


def login(c, sistema, utente, password):
    corpo = (utente.ljust(10) + password.ljust(10) + "-KYX-" + sistema.ljust(10) + "127.0.0.1".ljust(15) +
             "00000" + "fuzz".ljust(20) + sistema.ljust(10))
    risposta = c.chiedi("u%05d" % len(corpo) + corpo)
    if c.testo(risposta[:1]) != "S":
        sys.exit("semi_definizioni: the login was refused")


def scarica(c, tipo, coda):
    """The wire records of a download, as the login reads them: block by block, up to and with
    the first end mark, or to a block shorter than asked for."""
    offset, totali, per_blocco, lunghezza, fine = FORMATI[tipo]
    lettera = {ELEMENTI: "b", DRILL: "m", FILTRO: "c", STRUTTURA: "c"}.get(tipo, "a")
    dati = b""
    restanti = totali
    while restanti > 0:
        k = min(per_blocco, restanti)
        corpo = "%07d%05d" % (offset, k * lunghezza) + coda
        blocco = c.chiedi(lettera + "%05d" % len(corpo) + corpo)
        interi = min(k, len(blocco) // lunghezza)
        for r in range(interi):
            record = blocco[r * lunghezza:(r + 1) * lunghezza]
            dati += record
            if fine and c.testo(record[fine - 1:fine]) == "A":
                return dati
        if interi < k:
            return dati
        restanti -= k
        offset += k * lunghezza
    return dati


def segmento(tipo, dati):
    return bytes([tipo]) + len(dati).to_bytes(3, "big") + dati


def main():
    p = argparse.ArgumentParser()
    for nome in ("server", "db", "tbl", "system", "user", "password", "out", "name"):
        p.add_argument("--" + nome, required=True)
    p.add_argument("--max-bytes", type=int, default=40000)
    p.add_argument("--no-login", action="store_true", help="no whole-login seed")
    p.add_argument("--all-systems", action="store_true", help="keys and values seeds of every system")
    p.add_argument("--harness")
    a = p.parse_args()

    with open(a.tbl, "rb") as f:
        tabella = f.read()[6:262]
    server = subprocess.Popen([a.server, "--db", a.db, "--tbl", a.tbl, "--port", "0"], stdout=subprocess.PIPE,
                              text=True)
    try:
        riga = server.stdout.readline().split()
        if len(riga) != 2 or riga[0] != "port":
            sys.exit("semi_definizioni: the data server did not start")
        c = Collegamento(int(riga[1]), tabella)
        login(c, a.system, a.user, a.password)
        blanks = " " * 10
        immagini = []  # (kind, system or layout, wire bytes) in the login's order
        sistemi = scarica(c, SISTEMI, blanks)
        immagini.append((SISTEMI, None, sistemi))
        for r in range(0, len(sistemi) - 383, 384):
            record = sistemi[r:r + 384]
            codice = c.testo(record[2:12]).rstrip()
            libreria = c.testo(record[12:22])
            if c.testo(record[383:384]) != " " or not codice or not any(record[72:328]):
                continue
            immagini.append((IN_CORSO, codice, codice.encode("cp1252")))
            immagini.append((CHIAVI, codice, scarica(c, CHIAVI, libreria)))
            immagini.append((VALORI, codice, scarica(c, VALORI, libreria)))
        immagini.append((AREE, None, scarica(c, AREE, blanks)))
        layout = scarica(c, LAYOUT, blanks)
        immagini.append((LAYOUT, None, layout))
        ultimo = 0
        for r in range(0, len(layout) - 575, 576):
            if c.testo(layout[r + 575:r + 576]) != "A":
                ultimo = int.from_bytes(layout[r:r + 2], "big")
        for i in range(1, min(ultimo, 256) + 1):
            immagini.append((ELEMENTI, i, scarica(c, ELEMENTI, "%05d" % i)))
            immagini.append((DRILL, i, scarica(c, DRILL, "%05d" % i)))
        immagini.append((FILTRO, None, scarica(c, FILTRO, "")))
        immagini.append((STRUTTURA, None, scarica(c, STRUTTURA, "")))
    finally:
        server.terminate()
        server.wait()

    inizio = b"\x00" + segmento(LOGIN, a.system.encode("cp1252"))
    os.makedirs(a.out, exist_ok=True)
    semi = {}
    primo = next((chi for tipo, chi, _ in immagini if tipo == IN_CORSO), None)
    if not a.no_login:
        semi[a.name + "_login"] = inizio + b"".join(segmento(t, d) for t, _, d in immagini)
    for tipo, chi, dati in immagini:
        if tipo == IN_CORSO:
            continue
        lunghezza = FORMATI[tipo][3]
        dati = dati[:max(1, a.max_bytes // lunghezza) * lunghezza]
        if tipo in (CHIAVI, VALORI):
            if chi != primo and not a.all_systems:
                continue
            nome = "%s_%s_%s" % (a.name, NOMI[tipo], chi)
            seme = inizio + segmento(IN_CORSO, chi.encode("cp1252")) + segmento(tipo, dati)
        elif tipo in (ELEMENTI, DRILL):
            if chi not in (1, ultimo):
                continue
            nome = "%s_%s_%d" % (a.name, NOMI[tipo], chi)
            seme = inizio + segmento(tipo, dati)
        else:
            nome = "%s_%s" % (a.name, NOMI[tipo])
            seme = inizio + segmento(tipo, dati)
        semi[nome] = seme
    for nome, seme in semi.items():
        with open(os.path.join(a.out, nome), "wb") as f:
            f.write(seme)
        if a.harness:
            # The harness run in a scratch folder (it writes the work files) writes the master seed.
            master = os.path.join(os.path.abspath(a.out), nome + "_master")
            with tempfile.TemporaryDirectory() as cartella:
                subprocess.run([os.path.abspath(a.harness), os.path.abspath(os.path.join(a.out, nome))],
                               cwd=cartella, env=dict(os.environ, KYX_FUZZ_MASTER=master), check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # Nothing past the login segment: the checks refused the first download.
            if os.path.getsize(master) <= len(inizio):
                os.remove(master)
    print("%s: %d seeds in %s" % (a.name, len(semi), a.out))


if __name__ == "__main__":
    main()
