// Request and reply framing on socket 1, and the one way a lost link ends.
#include "server/risposta.h"

#include "common/stato.h"
#include "platform/host/host.h"
#include "platform/vb/vb.h"
#include "server/agganci_server.h"
#include "server/campo.h"
#include "server/richieste.h"
#include "server/socket.h"

namespace kyx {

// Only incremented, never reset here: callers copy it before a series of requests and compare
// afterwards, as Scarica_Per_Sistema does.
int32_t Errori_Risposta = 0;
std::string Esito_Collegamento;
// False where the text reached only the status panel (Collegamento_Perso outside a window,
// Collegamento_Non_Riuscito); true after Download_Rifiutato, whose box already showed it.
bool Esito_Mostrato = false;
std::string Ultimo_Messaggio_Critico;

void Messaggio_Critico(const std::string& Testo) {
  Ultimo_Messaggio_Critico = Testo;
  host::MsgBox(Testo, host::vbOKOnly | host::vbCritical, Titolo_Programma);
}

// Example: "Errore\r\rChiuso:\rX." gives "Errore - Chiuso: X.": the double break counts two lines,
// the single one counts one, and breaks at the start or end add nothing.
std::string Testo_Una_Riga(const std::string& Testo) {
  std::string Riga;
  std::size_t i = 0;
  while (i < Testo.size()) {
    if (Testo[i] != '\r' && Testo[i] != '\n') {
      Riga += Testo[i++];
      continue;
    }
    int Righe = 0;
    for (; i < Testo.size() && (Testo[i] == '\r' || Testo[i] == '\n' || Testo[i] == ' '); ++i) {
      // A "\n" right after "\r" belongs to the same break, so "\r\n" counts one line; blanks
      // inside the run are skipped without counting.
      if (Testo[i] == '\r' || (Testo[i] == '\n' && (i == 0 || Testo[i - 1] != '\r'))) ++Righe;
    }
    while (!Riga.empty() && Riga.back() == ' ') Riga.pop_back();
    if (!Riga.empty() && i < Testo.size()) Riga += Righe > 1 ? " - " : " ";
  }
  return Riga;
}

void Collegamento_Perso(const std::string& Errore, bool In_Finestra) {
  ++Errori_Risposta;
  // Read before the socket is closed: afterwards both are false and the message below would be
  // skipped.
  const bool Era_Aperto = Collegamento_Attivo();
  const bool Era_Connesso = Connesso;
  // Whatever arrives later could only be misread: it is dropped with the link.
  Sock_Svuota(1);
  Sock_Close(1);
  Connesso = false;
  if (Era_Connesso && agganci_server::Collegamento_Chiuso) agganci_server::Collegamento_Chiuso();
  // A repeated loss report still counts an error and empties the buffer, but says nothing more.
  if (!Era_Aperto && !Era_Connesso) return;  // said already, when the link was lost

  const std::string Motivo = Motivo_Socket.empty() ? "collegamento interrotto" : Motivo_Socket;
  const std::string Mancante = "il server non ha inviato " + Nome_Risposta(Richiesta_Corrente) + ": " + Motivo;
  if (!In_Finestra) {
    // Only the "Stato" panel gets the text here, so Esito_Mostrato stays false.
    Esito_Collegamento = (Errore.empty() ? std::string() : Errore + " - ") + "Collegamento chiuso, " + Mancante;
    Esito_Mostrato = false;
    host::host().SetPanel("Stato", Esito_Collegamento);
    return;
  }
  std::string Testo = Errore.empty() ? std::string() : Errore + "\r\r";
  Testo += "Collegamento con il server chiuso:\r" + Mancante + ".";
  Messaggio_Critico(Testo);
}

bool Collegamento_Non_Riuscito(const std::string& Testo) {
  Esito_Collegamento = Testo_Una_Riga(Testo);
  Esito_Mostrato = false;
  host::host().SetPanel("Stato", Esito_Collegamento);
  // Always false, so a failing login step can return this call's result.
  return false;
}

void Risposta_Rifiutata(const std::string& Errore, const std::string& Motivo) {
  ++Errori_Risposta;
  std::string Testo = Errore.empty() ? std::string() : Errore + "\r\r";
  Testo += "Risposta del server non valida: " + Nome_Risposta(Richiesta_Corrente) + ",\r" + Motivo +
           ".\rNiente di questa risposta \xE8 stato registrato.";
  Messaggio_Critico(Testo);
}

void Download_Rifiutato(const std::string& Motivo) {
  const std::string Errore = "Errore 014 - Base_File__Lettura";
  Risposta_Rifiutata(Errore, Motivo);
  Esito_Collegamento = Errore + " - Risposta del server non valida: " + Nome_Risposta(Richiesta_Corrente) + ", " +
                       Motivo + ". Niente \xE8 stato registrato";
  // True because Risposta_Rifiutata has already shown a box with the same reason.
  Esito_Mostrato = true;
  host::host().SetPanel("Stato", Esito_Collegamento);
}

void Invia_Richiesta(const std::string& Richiesta) {
  // Sock_Write keeps the first six bytes as Richiesta_Corrente, which names the awaited reply in
  // later failure messages.
  Sock_Write(1, Richiesta, static_cast<int32_t>(Richiesta.size()));
}

bool Collegamento_Attivo() { return Socket_Aperti[1] >= 0; }

bool Lunghezza_Leggibile(int32_t Lunghezza) {
  // A length of 8192 passes and 8193 fails; Sock_Read would refuse 8193 as well, but without
  // setting a reason in Motivo_Socket.
  if (Lunghezza <= kMassimo_Risposta) return true;
  Motivo_Socket = "la risposta annuncia " + std::to_string(Lunghezza) + " byte, al massimo " +
                  std::to_string(kMassimo_Risposta);
  return false;
}

int32_t Base_File__Lettura() {
  if (!Sock_Read(1, 6)) {
    Collegamento_Perso("Errore 012 - Base_File__Lettura");
    return -1;
  }
  const std::string Stato = Campo("A", 1, 1, 1, 0);
  // A length that is no number leaves the reply without an end: nothing after it can be framed.
  if (!Numero_Valido('S', 2, 5)) {
    Motivo_Socket = "la lunghezza della risposta non \xE8 un numero";
    Collegamento_Perso("Errore 014 - Base_File__Lettura");
    return -1;
  }
  const int32_t Lunghezza = static_cast<int32_t>(vb::Val(Campo("S", 2, 5, 5, 0)));
  // Any status other than "0" is a refusal: the link stays open and Risposta_Rifiutata counts the
  // error.
  if (Stato != "0") {
    // The refusal comes with the payload it announces; left unread, its bytes would be taken
    // for the head of the next reply.
    if (Lunghezza > 0 && !Sock_Scarta(1, Lunghezza)) {
      Collegamento_Perso("Errore 013 - Base_File__Lettura");
      return -1;
    }
    Risposta_Rifiutata("Errore 013 - Base_File__Lettura", "il server ha risposto con lo stato \"" + Stato + "\"");
    return -1;
  }
  // A head of "000000" returns 0, with nothing more read and no message shown.
  if (Lunghezza < 1) return Lunghezza;
  if (!Lunghezza_Leggibile(Lunghezza) || !Sock_Read(1, Lunghezza)) {
    Collegamento_Perso("Errore 014 - Base_File__Lettura");
    return -1;
  }
  return Lunghezza;
}

}  // namespace kyx
