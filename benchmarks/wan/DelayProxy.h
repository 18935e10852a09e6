// A loopback TCP proxy in front of a PostgreSQL server's Unix socket, on a thread of its own, that
// makes a branch office of this machine: what passes is held back half a round-trip time in each
// direction, in order and at full speed (while it delays, its thread polls instead of sleeping, so
// that nothing is added to the delay), and the client's round trips are counted on the wire with
// the statements each one carried.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DelayProxy {
public:
    // Listens on 127.0.0.1, on a port of the system's choice, and joins each connection to the
    // server's socket file (e.g. "/tmp/cluster/.s.PGSQL.5432"). Throws std::runtime_error.
    explicit DelayProxy(const std::string& serverSocket);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    int Port() const { return m_port; }
    // The round-trip time added from now on (0 passes straight through); each way waits half.
    void SetRoundTrip(std::chrono::microseconds rtt);

    // A round trip: what the client sent after the server last sent it something (or since the
    // reset). Statements run in one pipeline travel as one.
    void Reset();
    int RoundTrips() const;
    // The statements each round trip since the reset carried, in order: the text of each simple
    // query and of each statement bound for execution; a statement only prepared reads
    // "PREPARE " and its text.
    std::vector<std::vector<std::string>> Trips() const;

    // The branch line goes down: every connection passing now is cut at once, both ways, what is
    // still held back never delivered; new connections pass again. Returns how many were cut.
    int Cut();

private:
    using Clock = std::chrono::steady_clock;
    struct Link;
    struct Way;
    struct Trip;

    void Serve();
    void Accept();
    // Reads what src has for its way; false at its end.
    bool Read(Link& link, Way& way, bool fromClient);
    // Writes what is due; false when the peer is gone.
    bool Write(Way& way, bool toClient, Clock::time_point now);
    void ClientSent(Link& link, const char* data, size_t size);
    void Message(Link& link, char type, const std::string& body);

    std::string m_serverSocket;
    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_halfDelayNs{0};
    std::vector<std::unique_ptr<Link>> m_links; // the proxy thread's own

    mutable std::mutex m_mutex; // guards what follows
    bool m_serverSpoke = true;
    std::vector<Trip> m_trips;
    bool m_cutAsked = false;
    int m_cutLinks = 0;
    std::condition_variable m_cutDone;

    std::thread m_thread;
};
