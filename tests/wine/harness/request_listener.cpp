// The request listener: one thread that accepts, reads a request head, records its first line and
// answers, one connection at a time.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "harness.h"

#include <atomic>
#include <thread>

namespace harness {
namespace {

struct SocketTraits {
  static SOCKET Invalid() { return INVALID_SOCKET; }
  static void Close(SOCKET s) { closesocket(s); }
};
using UniqueSocket = vantrel::UniqueHandle<SOCKET, SocketTraits>;

struct WinsockSession {
  WinsockSession() {
    WSADATA data;
    started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~WinsockSession() {
    if (started) WSACleanup();
  }
  bool started = false;
};

// A head that never ends, or never comes, must not hold the listener.
constexpr DWORD kHeadWaitMs = 5000;
constexpr size_t kMaxHead = 16384;

// "GET /a/b HTTP/1.1" -> "GET /a/b"; what arrived of the first line when the head is cut short.
std::string ReadRequest(SOCKET client) {
  const DWORD wait = kHeadWaitMs;
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
  std::string head;
  char buffer[1024];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxHead) {
    const int got = recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    head.append(buffer, static_cast<size_t>(got));
  }
  std::string line = head.substr(0, head.find("\r\n"));
  const size_t version = line.rfind(" HTTP/");
  if (version != std::string::npos) line.erase(version);
  return line;
}

}  // namespace

struct RequestListener::State {
  WinsockSession winsock;  // first in, last out: every socket closes before the session ends
  UniqueSocket listener;
  unsigned short port = 0;
  int max_requests = 0;
  std::atomic<bool> stop{false};
  mutable std::mutex mutex;
  std::vector<std::string> requests;
  std::thread thread;

  void Serve() {
    for (int served = 0; served < max_requests && !stop;) {
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(listener.Get(), &ready);
      timeval tick = {0, 100 * 1000};  // how soon destruction is noticed
      const int n = select(0, &ready, nullptr, nullptr, &tick);
      if (n == SOCKET_ERROR) break;
      if (n == 0) continue;
      UniqueSocket client(accept(listener.Get(), nullptr, nullptr));
      if (!client) continue;
      ++served;
      const std::string request = ReadRequest(client.Get());
      {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(request);
      }
      static const char kAnswer[] =
          "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      send(client.Get(), kAnswer, static_cast<int>(sizeof kAnswer - 1), 0);
      shutdown(client.Get(), SD_SEND);
    }
    // Past its bound the port refuses connections instead of leaving them waiting.
    listener.Reset();
  }
};

RequestListener::RequestListener(int max_requests) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.max_requests = max_requests;
  if (!s.winsock.started) return;
  s.listener.Reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (!s.listener) return;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  int size = sizeof address;
  if (bind(s.listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(s.listener.Get(), SOMAXCONN) != 0 ||
      getsockname(s.listener.Get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    s.listener.Reset();
    return;
  }
  s.port = ntohs(address.sin_port);
  s.thread = std::thread([&s] { s.Serve(); });
}

RequestListener::~RequestListener() {
  state_->stop = true;
  if (state_->thread.joinable()) state_->thread.join();
}

bool RequestListener::Listening() const {
  return state_->port != 0;
}

std::wstring RequestListener::Origin() const {
  return L"http://127.0.0.1:" + std::to_wstring(state_->port);
}

std::vector<std::string> RequestListener::Requests() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->requests;
}

}  // namespace harness
