// The failures of the TCP client in the words the programs show their users (the layer's own
// messages, in English, stay for logs and tests).
#include <cerrno>
#include <string>

#include "platform/net/net.h"

namespace kyx::net {

std::string ItalianText(const Status& s) {
  if (s.ok()) return "";
  switch (s.number()) {
    case ECONNREFUSED: return "collegamento rifiutato, nessun server in ascolto su quella porta";
    case kHostNotFound: return "nome del server non trovato";
    case ETIMEDOUT: return "tempo scaduto, il server non ha risposto";
    case ENETUNREACH:
    case ENETDOWN: return "rete non raggiungibile";
    case EHOSTUNREACH:
    case EHOSTDOWN: return "server non raggiungibile";
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE: return "collegamento interrotto dal server";
    case 0: return "errore di rete";
    default: return "errore di rete (codice " + std::to_string(s.number()) + ")";
  }
}

}  // namespace kyx::net
