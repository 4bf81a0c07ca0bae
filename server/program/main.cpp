// quelmira-server --data DIR --listen HOST:PORT [--content DIR] [--tls-cert F --tls-key F]
// Serves until SIGINT or SIGTERM. Port 0 picks a free port; the log line "listening on" names it.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include <pthread.h>

#include "server/game_server.h"

namespace {

// Writes to stderr and returns 2, so main can return the result directly and bad arguments stay
// distinct from status 1, a failed start.
int Usage(const char* message) {
  std::cerr << "quelmira-server: " << message << "\n"
            << "usage: quelmira-server --data DIR --listen 127.0.0.1:PORT [--content DIR] [--tls-cert FILE --tls-key FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  qm::server::ServerConfig config;
  config.contentDir = QM_SERVER_CONTENT_DIR;
  std::string listen;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (flag == "--help") return Usage("the game server");
    // Flags other than --help take a value, so this check has to come before argv[++i] moves past
    // the flag.
    if (i + 1 >= argc) return Usage("a flag lacks its value");
    const std::string value = argv[++i];
    if (flag == "--data") {
      config.dataDir = value;
    } else if (flag == "--listen") {
      listen = value;
    } else if (flag == "--content") {
      config.contentDir = value;
    } else if (flag == "--tls-cert") {
      config.tlsCertFile = value;
    } else if (flag == "--tls-key") {
      config.tlsKeyFile = value;
    } else {
      return Usage("unknown flag");
    }
  }
  if (config.dataDir.empty()) return Usage("--data is required");
  // The last colon splits host from port, so a host keeps its own colons: "[::1]:8080" gives
  // "[::1]" and 8080. A leading colon means an empty host and is refused.
  const auto colon = listen.rfind(':');
  if (listen.empty() || colon == std::string::npos || colon == 0) return Usage("--listen needs HOST:PORT");
  config.host = listen.substr(0, colon);
  try {
    // stoi throws for an empty or non-numeric port and for one too large for int; the handler
    // below turns both into a usage error.
    const int port = std::stoi(listen.substr(colon + 1));
    if (port < 0 || port > 65535) return Usage("the port lies outside 0-65535");
    config.port = port;
  } catch (const std::exception&) {
    return Usage("the port is not a number");
  }
  if (config.tlsCertFile.empty() != config.tlsKeyFile.empty()) return Usage("--tls-cert and --tls-key go together");

  // Signals are taken by a waiting thread so the server stops cleanly between requests.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // New threads inherit this mask, so the signals are blocked before the server is built.
  // Otherwise a thread with SIGINT unblocked could take it and end the process before Stop runs.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a connection the peer has closed then fails with an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  try {
    qm::server::GameServer server(config);
    if (!server.Start()) {
      std::cerr << "quelmira-server: cannot listen on " << listen << "\n";
      return 1;
    }
    int received = 0;
    sigwait(&signals, &received);
    std::cerr << "quelmira-server: stopping\n";
    server.Stop();
  } catch (const std::exception& e) {
    std::cerr << "quelmira-server: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
