#include "DelayProxy.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

[[noreturn]] void Falha(const std::string& what) {
    throw std::runtime_error("delay proxy: " + what + ": " + std::strerror(errno));
}

void SemBloqueio(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The startup phase's request codes that the server answers before the startup message proper.
constexpr uint32_t PedidoSsl = 80877103;
constexpr uint32_t PedidoGss = 80877104;

uint32_t Inteiro(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return ntohl(v);
}

// The zero-terminated text at offset of body; the offset moves past it.
std::string Texto(const std::string& body, size_t& offset) {
    const size_t fim = std::min(body.find('\0', offset), body.size());
    std::string s = body.substr(offset, fim - offset);
    offset = fim + 1;
    return s;
}

} // namespace

// Bytes of one direction waiting for their time.
struct DelayProxy::Way {
    struct Chunk {
        Clock::time_point due;
        std::string bytes;
    };
    int from = -1, to = -1;
    std::deque<Chunk> queue;
    size_t sent = 0; // of the first chunk
    bool ended = false;
    bool closed = false; // its end passed on to the peer

    Clock::time_point Due() const { return queue.front().due; }
};

// One client connection and its session on the server.
struct DelayProxy::Link {
    Way up, down;         // client to server, server to client
    std::string pending;  // a client message not yet whole
    bool started = false; // the startup message went by: messages now start with their type
    std::map<std::string, std::string> statements; // prepared by name ("" the unnamed one)
};

struct DelayProxy::Trip {
    struct Entry {
        char kind; // 'Q' simple query, 'P' parse, 'B' bind
        std::string name, text;
    };
    std::vector<Entry> entries;
};

DelayProxy::DelayProxy(const std::string& serverSocket) : m_serverSocket(serverSocket) {
    sockaddr_un probe{};
    if (serverSocket.size() >= sizeof(probe.sun_path))
        throw std::runtime_error("delay proxy: socket path too long: " + serverSocket);
    // Nothing of the proxy's goes to a program the process starts (a server restarted by it
    // would keep its connections open after the proxy closed them).
    if (pipe2(m_wake, O_CLOEXEC) != 0)
        Falha("pipe");
    SemBloqueio(m_wake[0]);
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        Falha("socket");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(m_listener, 16) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        Falha("listen");
    m_port = ntohs(a.sin_port);
    SemBloqueio(m_listener);
    m_thread = std::thread([this] { Serve(); });
}

DelayProxy::~DelayProxy() {
    m_stop = true;
    const char c = 0;
    [[maybe_unused]] const ssize_t n = write(m_wake[1], &c, 1);
    m_thread.join();
    for (const auto& l : m_links) {
        close(l->up.from);
        close(l->down.from);
    }
    close(m_listener);
    close(m_wake[0]);
    close(m_wake[1]);
}

void DelayProxy::SetRoundTrip(std::chrono::microseconds rtt) {
    m_halfDelayNs = std::chrono::duration_cast<std::chrono::nanoseconds>(rtt).count() / 2;
    // The thread may sleep with no limit: it starts polling now, before the client's first bytes.
    const char c = 0;
    [[maybe_unused]] const ssize_t n = write(m_wake[1], &c, 1);
}

void DelayProxy::Reset() {
    std::lock_guard lock(m_mutex);
    m_serverSpoke = true;
    m_trips.clear();
}

int DelayProxy::RoundTrips() const {
    std::lock_guard lock(m_mutex);
    return int(m_trips.size());
}

std::vector<std::vector<std::string>> DelayProxy::Trips() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::vector<std::string>> trips;
    for (const Trip& t : m_trips) {
        std::vector<std::string> texts;
        for (size_t i = 0; i < t.entries.size(); ++i) {
            const Trip::Entry& e = t.entries[i];
            if (e.kind != 'P') {
                texts.push_back(e.text);
                continue;
            }
            // A parse is shown by the binds that follow it in the same trip; alone it is a prepare.
            const bool bound =
                std::any_of(t.entries.begin() + long(i) + 1, t.entries.end(),
                            [&](const Trip::Entry& b) { return b.kind == 'B' && b.name == e.name; });
            if (!bound)
                texts.push_back("PREPARE " + e.text);
        }
        trips.push_back(std::move(texts));
    }
    return trips;
}

int DelayProxy::Cut() {
    std::unique_lock lock(m_mutex);
    m_cutAsked = true;
    const char c = 0;
    [[maybe_unused]] const ssize_t n = write(m_wake[1], &c, 1);
    m_cutDone.wait(lock, [this] { return !m_cutAsked; });
    return m_cutLinks;
}

void DelayProxy::Serve() {
    std::vector<pollfd> fds;
    while (!m_stop) {
        fds.clear();
        fds.push_back({m_wake[0], POLLIN, 0});
        fds.push_back({m_listener, POLLIN, 0});
        Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        for (const auto& l : m_links)
            for (Way* w : {&l->up, &l->down}) {
                if (!w->queue.empty()) {
                    if (w->Due() <= now)
                        fds.push_back({w->to, POLLOUT, 0});
                    else
                        next = std::min(next, w->Due());
                }
                if (!w->ended)
                    fds.push_back({w->from, POLLIN, 0});
            }
        // While it delays, the proxy polls without sleeping: a sleeping thread wakes a fraction
        // of a millisecond late, and now and then a few, which would add to the delay asked for,
        // both when bytes are due and when they arrive.
        timespec espera{};
        timespec* limite = &espera;
        if (m_halfDelayNs.load() == 0) {
            if (next == Clock::time_point::max()) {
                limite = nullptr;
            } else {
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(next - now).count();
                espera.tv_sec = ns / 1000000000;
                espera.tv_nsec = ns % 1000000000;
            }
        }
        if (ppoll(fds.data(), fds.size(), limite, nullptr) < 0 && errno != EINTR)
            Falha("poll");
        if (fds[0].revents & POLLIN) {
            char drained[64];
            while (read(m_wake[0], drained, sizeof(drained)) > 0) {
            }
        }
        {
            std::lock_guard lock(m_mutex);
            if (m_cutAsked) {
                // Nothing pending is delivered; the client's end is reset rather than closed in
                // order, and each end learns it by its next read or write.
                m_cutLinks = int(m_links.size());
                for (const auto& l : m_links) {
                    const linger reset{1, 0};
                    setsockopt(l->up.from, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
                    close(l->up.from);
                    close(l->down.from);
                }
                m_links.clear();
                m_cutAsked = false;
                m_cutDone.notify_all();
            }
        }
        if (fds[1].revents & POLLIN)
            Accept();
        for (auto it = m_links.begin(); it != m_links.end();) {
            Link& l = **it;
            bool vivo = Read(l, l.up, true) & Read(l, l.down, false);
            now = Clock::now();
            vivo = Write(l.up, false, now) && Write(l.down, true, now) && vivo;
            // Once both ways ended and delivered their bytes, the link goes.
            if (!vivo || (l.up.closed && l.down.closed)) {
                close(l.up.from);
                close(l.down.from);
                it = m_links.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void DelayProxy::Accept() {
    for (;;) {
        const int cliente = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (cliente < 0)
            return;
        const int servidor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, m_serverSocket.c_str(), sizeof(a.sun_path) - 1);
        if (servidor < 0 || connect(servidor, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
            close(cliente);
            if (servidor >= 0)
                close(servidor);
            continue;
        }
        const int sim = 1;
        setsockopt(cliente, IPPROTO_TCP, TCP_NODELAY, &sim, sizeof(sim));
        SemBloqueio(cliente);
        SemBloqueio(servidor);
        auto l = std::make_unique<Link>();
        l->up.from = l->down.to = cliente;
        l->up.to = l->down.from = servidor;
        m_links.push_back(std::move(l));
    }
}

bool DelayProxy::Read(Link& link, Way& way, bool fromClient) {
    if (way.ended)
        return true;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(way.from, buf, sizeof(buf));
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        if (n == 0) {
            way.ended = true;
            return true;
        }
        const Clock::time_point now = Clock::now();
        // Later bytes never overtake earlier ones, even when the delay was just shortened.
        Clock::time_point due = now + std::chrono::nanoseconds(m_halfDelayNs.load());
        if (!way.queue.empty())
            due = std::max(due, way.queue.back().due);
        way.queue.push_back({due, std::string(buf, size_t(n))});
        if (fromClient)
            ClientSent(link, buf, size_t(n));
    }
}

bool DelayProxy::Write(Way& way, bool toClient, Clock::time_point now) {
    while (!way.queue.empty() && way.Due() <= now) {
        const std::string& bytes = way.queue.front().bytes;
        const ssize_t n = send(way.to, bytes.data() + way.sent, bytes.size() - way.sent, MSG_NOSIGNAL);
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        if (toClient) {
            std::lock_guard lock(m_mutex);
            m_serverSpoke = true;
        }
        way.sent += size_t(n);
        if (way.sent < bytes.size())
            return true;
        way.queue.pop_front();
        way.sent = 0;
    }
    if (way.ended && way.queue.empty() && !way.closed) {
        shutdown(way.to, SHUT_WR);
        way.closed = true;
    }
    return true;
}

void DelayProxy::ClientSent(Link& link, const char* data, size_t size) {
    {
        std::lock_guard lock(m_mutex);
        if (m_serverSpoke)
            m_trips.emplace_back();
        m_serverSpoke = false;
    }
    link.pending.append(data, size);
    size_t at = 0;
    for (;;) {
        // Before the startup message a message is its length and a request code; after it, a type
        // byte and the length.
        const size_t head = link.started ? 1 : 0;
        if (link.pending.size() - at < head + 4)
            break;
        const uint32_t len = Inteiro(link.pending.data() + at + head);
        if (len < 4 || link.pending.size() - at < head + len)
            break;
        if (link.started) {
            Message(link, link.pending[at], link.pending.substr(at + 5, len - 4));
        } else if (len >= 8) {
            const uint32_t codigo = Inteiro(link.pending.data() + at + 4);
            link.started = codigo != PedidoSsl && codigo != PedidoGss;
        }
        at += head + len;
    }
    link.pending.erase(0, at);
}

void DelayProxy::Message(Link& link, char type, const std::string& body) {
    Trip::Entry e{type, {}, {}};
    size_t at = 0;
    switch (type) {
    case 'Q':
        e.text = Texto(body, at);
        break;
    case 'P':
        e.name = Texto(body, at);
        e.text = Texto(body, at);
        link.statements[e.name] = e.text;
        break;
    case 'B':
        Texto(body, at); // the portal
        e.name = Texto(body, at);
        e.text = link.statements[e.name];
        break;
    default:
        return;
    }
    std::lock_guard lock(m_mutex);
    if (m_trips.empty()) // counted anew while the client was sending
        m_trips.emplace_back();
    m_trips.back().entries.push_back(std::move(e));
}
