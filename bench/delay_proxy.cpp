// A loopback proxy that holds every packet a fixed time in each direction, to
// time the program as a store far from its server sees it.
//
// Usage: delay_proxy LISTEN_PORT TARGET_PORT DELAY_MS [LIFETIME_S]
//
// Listens on 127.0.0.1:LISTEN_PORT and forwards each connection to
// 127.0.0.1:TARGET_PORT; what arrives on either side leaves on the other
// DELAY_MS later. Ends by itself after LIFETIME_S seconds (600 by default) or
// when its parent process is gone.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
    Clock::time_point due;
    std::string bytes;
};

// One direction of one connection: read from `from`, held, written to `to`.
struct Direction {
    int from, to;
    std::deque<Chunk> held;
    bool closed = false;  // `from` ended: shut `to` down once the queue is empty
};

struct Link {
    Direction up, down;  // client -> server, server -> client
};

int loopbackSocket(int port, bool listening) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (listening) {
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0) {
            close(fd);
            return -1;
        }
    } else if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: delay_proxy LISTEN_PORT TARGET_PORT DELAY_MS [LIFETIME_S]\n");
        return 2;
    }
    const int listenPort = std::atoi(argv[1]), targetPort = std::atoi(argv[2]);
    const auto delay = std::chrono::milliseconds(std::atoi(argv[3]));
    const auto end = Clock::now() + std::chrono::seconds(argc > 4 ? std::atoi(argv[4]) : 600);
    const pid_t parent = getppid();
    const int listener = loopbackSocket(listenPort, true);
    if (listener < 0) {
        std::perror("delay_proxy: listen");
        return 1;
    }
    std::vector<Link*> links;
    while (Clock::now() < end && getppid() == parent) {
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        std::vector<Direction*> readers;
        auto next = Clock::now() + std::chrono::milliseconds(200);
        for (Link* l : links)
            for (Direction* d : {&l->up, &l->down}) {
                if (!d->closed) {
                    fds.push_back({d->from, POLLIN, 0});
                    readers.push_back(d);
                }
                if (!d->held.empty() && d->held.front().due < next) next = d->held.front().due;
            }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        poll(fds.data(), fds.size(), int(wait < 0 ? 0 : wait));
        if (fds[0].revents & POLLIN) {
            const int client = accept(listener, nullptr, nullptr);
            const int server = client < 0 ? -1 : loopbackSocket(targetPort, false);
            if (server >= 0) {
                const int one = 1;
                setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                links.push_back(new Link{{client, server, {}, false}, {server, client, {}, false}});
            } else if (client >= 0) {
                close(client);
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[65536];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            Direction* d = readers[i - 1];
            if (n <= 0) d->closed = true;
            else d->held.push_back({Clock::now() + delay, std::string(buf, size_t(n))});
        }
        const auto now = Clock::now();
        for (auto it = links.begin(); it != links.end();) {
            Link* l = *it;
            for (Direction* d : {&l->up, &l->down}) {
                while (!d->held.empty() && d->held.front().due <= now) {
                    const std::string& b = d->held.front().bytes;
                    for (size_t off = 0; off < b.size();) {
                        const ssize_t w = write(d->to, b.data() + off, b.size() - off);
                        if (w <= 0) break;
                        off += size_t(w);
                    }
                    d->held.pop_front();
                }
            }
            const bool done = (l->up.closed && l->up.held.empty()) || (l->down.closed && l->down.held.empty());
            if (done) {
                close(l->up.from);
                close(l->down.from);
                delete l;
                it = links.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Link* l : links) {
        close(l->up.from);
        close(l->down.from);
        delete l;
    }
    close(listener);
    return 0;
}
