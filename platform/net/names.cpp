// Names and addresses of the TCP client (stands in for inet_addr/gethostbyname, inet_ntoa,
// gethostname and getsockname of Windows Sockets).
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/net/net.h"

namespace kyx::net {
namespace {

// The failure number of a lookup that failed with code `r` of getaddrinfo: a name that no IPv4
// address answers to, or that no name server could answer for, is a host not found; a failure of
// the system its error number; the lookup's other codes (flags, families the call never asks)
// have none.
int lookup_number(int r, int error) {
  switch (r) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
#endif
    case EAI_AGAIN:
    case EAI_FAIL:
    case 0:  // no error, yet no address
      return kHostNotFound;
    case EAI_SYSTEM:
      return error;
    default:
      return 0;
  }
}

}  // namespace

Status local_address(Socket socket, uint32_t& address, uint16_t& port) {
  sockaddr_in self{};
  socklen_t size = sizeof self;
  if (socket < 0 || ::getsockname(socket, reinterpret_cast<sockaddr*>(&self), &size) < 0 ||
      self.sin_family != AF_INET) {
    const int error = socket < 0 ? EBADF : errno;
    return Status::Error(std::string("getsockname: ") + std::strerror(error), error);
  }
  address = self.sin_addr.s_addr;
  port = ntohs(self.sin_port);
  return Status::Ok();
}

Status host_name(std::string& name) {
  char buffer[256] = {};
  if (::gethostname(buffer, sizeof buffer - 1) != 0) {
    const int error = errno;
    name.clear();
    return Status::Error(std::string("gethostname: ") + std::strerror(error), error);
  }
  name = buffer;  // up to the first NUL
  return Status::Ok();
}

Status resolve(std::string_view host, uint32_t& address) {
  if (host.empty()) return Status::Error("resolve: empty host name", kHostNotFound);
  const std::string name(host);
  if (name.find('\0') != std::string::npos) return Status::Error("resolve: bad host name", kHostNotFound);
  in_addr dotted{};
  if (::inet_aton(name.c_str(), &dotted) != 0) {
    address = dotted.s_addr;
    return Status::Ok();
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int r = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
  if (r != 0 || found == nullptr) {
    const int error = errno;
    if (found != nullptr) ::freeaddrinfo(found);
    return Status::Error(std::string("resolve ") + name + ": " + ::gai_strerror(r), lookup_number(r, error));
  }
  address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(found);
  return Status::Ok();
}

std::string address_text(uint32_t address) {
  in_addr a{};
  a.s_addr = address;
  char buffer[INET_ADDRSTRLEN] = {};
  if (::inet_ntop(AF_INET, &a, buffer, sizeof buffer) == nullptr) return "";
  return buffer;
}

}  // namespace kyx::net
