// The scripted telnet server of the net tests and the telnet benchmark. It runs
// inside a host namespace of the test network and listens on one port per behaviour:
//
//   normal   asks for the terminal type, greets "TERM=<type>", then answers every
//            line received with "echo: <line>"; it offers to echo (WILL ECHO) and
//            goes back on it (WONT ECHO) when it receives the line "noecho"
//   garbage  64 KiB of pseudo-random bytes (no IAC), then "\r\nEND OF GARBAGE\r\n", closes
//   iac      IAC IAC in text, unknown options, an IAC cut over three segments, then a
//            subnegotiation of more than 16 KiB whose payload must never be shown
//   compress an unasked COMPRESS2 start followed by bytes that are no deflate stream
//   mib      1 MiB without a line feed, then "\r\nMIB END\r\n", closes
//   midline  "last words without an end" and closes
//   silent   says nothing; logs when the client goes
//   flood    FLOOD_MIB MiB of 80-column lines, then a 1 MiB line, then "FLOOD END\r\n", closes
//   demo     a banner, a prompt and three commands, for the screenshot
//
// Every connection is served by a child process of its own (blocking I/O); the
// parent only accepts. What the normal and silent ports receive is written to the
// log file (--log), one event a line. The server answers only 10.213.0.0/16 and
// ends by itself after --lifetime seconds.
//
// usage: cnx_telnet_server --address A.B.C.D --log FILE [--lifetime S] [--flood-mib N]
//        [--normal P] [--garbage P] [--iac P] [--compress P] [--mib P] [--midline P]
//        [--silent P] [--flood P] [--demo P]

#include <cstddef>
#include <cstdarg>

#include <libtelnet.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

enum class Mode { Normal, Garbage, Iac, Compress, Mib, Midline, Silent, Flood, Demo };

struct Options {
    std::string address = "10.213.0.11";
    std::string log = "/dev/null";
    long lifetime = 7200;
    long floodMib = 20;
    std::map<Mode, int> ports;
};

Options g_options;
int g_fd = -1;
int g_connection = 0;

void logLine(const std::string &line)
{
    FILE *f = std::fopen(g_options.log.c_str(), "a");
    if (!f)
        return;
    std::fprintf(f, "%d %s\n", g_connection, line.c_str());
    std::fclose(f);
}

bool sendAll(const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(g_fd, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool sendText(const std::string &text)
{
    return sendAll(text.data(), text.size());
}

void pause(int ms)
{
    usleep(useconds_t(ms) * 1000);
}

// ---- the normal and demo ports: libtelnet on the server side

struct Session {
    telnet_t *telnet = nullptr;
    Mode mode = Mode::Normal;
    std::string line;
};

const telnet_telopt_t ServerOptions[] = {
    {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

std::string hex(const char *data, size_t size)
{
    std::string out;
    char buf[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", unsigned(static_cast<unsigned char>(data[i])));
        if (!out.empty())
            out += ' ';
        out += buf;
    }
    return out;
}

void demoCommand(Session &s, const std::string &command)
{
    std::string out;
    if (command == "help")
        out = "Commands: help, uptime, hosts\r\n";
    else if (command == "uptime")
        out = " 09:12:44 up 41 days,  3:07,  1 user,  load average: 0.08, 0.03, 0.01\r\n";
    else if (command == "hosts")
        out = "router      10.213.0.1\r\nh1          10.213.0.11\r\nh2          10.213.0.12\r\n";
    else if (!command.empty())
        out = command + ": command not found\r\n";
    telnet_send(s.telnet, out.data(), out.size());
    const char prompt[] = "demo> ";
    telnet_send(s.telnet, prompt, sizeof prompt - 1);
}

void onLine(Session &s, std::string line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\0'))
        line.pop_back();
    if (s.mode == Mode::Demo) {
        demoCommand(s, line);
        return;
    }
    if (line == "noecho")
        telnet_negotiate(s.telnet, TELNET_WONT, TELNET_TELOPT_ECHO);
    const std::string out = "echo: " + line + "\r\n";
    telnet_send(s.telnet, out.data(), out.size());
}

void serverEvent(telnet_t *telnet, telnet_event_t *ev, void *user)
{
    auto &s = *static_cast<Session *>(user);
    switch (ev->type) {
    case TELNET_EV_SEND:
        sendAll(ev->data.buffer, ev->data.size);
        break;
    case TELNET_EV_DATA:
        logLine("DATA " + hex(ev->data.buffer, ev->data.size));
        for (size_t i = 0; i < ev->data.size; ++i) {
            const char c = ev->data.buffer[i];
            if (c == '\n') {
                onLine(s, s.line);
                s.line.clear();
            } else {
                s.line += c;
            }
        }
        break;
    case TELNET_EV_WILL:
        logLine("WILL " + std::to_string(ev->neg.telopt));
        if (ev->neg.telopt == TELNET_TELOPT_TTYPE)
            telnet_ttype_send(telnet);
        break;
    case TELNET_EV_WONT:
        logLine("WONT " + std::to_string(ev->neg.telopt));
        break;
    case TELNET_EV_DO:
        logLine("DO " + std::to_string(ev->neg.telopt));
        break;
    case TELNET_EV_DONT:
        logLine("DONT " + std::to_string(ev->neg.telopt));
        break;
    case TELNET_EV_TTYPE:
        if (ev->ttype.cmd == TELNET_TTYPE_IS) {
            const std::string type = ev->ttype.name ? ev->ttype.name : "";
            logLine("TTYPE " + type);
            if (s.mode == Mode::Normal) {
                const std::string greeting = "TERM=" + type + "\r\n";
                telnet_send(telnet, greeting.data(), greeting.size());
            }
        }
        break;
    case TELNET_EV_WARNING:
    case TELNET_EV_ERROR:
        logLine(std::string("PROTOCOL ") + (ev->error.msg ? ev->error.msg : ""));
        break;
    default:
        break;
    }
}

void serveTelnet(Mode mode)
{
    Session s;
    s.mode = mode;
    s.telnet = telnet_init(ServerOptions, serverEvent, 0, &s);
    if (mode == Mode::Normal) {
        telnet_negotiate(s.telnet, TELNET_DO, TELNET_TELOPT_TTYPE);
        telnet_negotiate(s.telnet, TELNET_WILL, TELNET_TELOPT_ECHO);
        telnet_negotiate(s.telnet, TELNET_WILL, TELNET_TELOPT_SGA);
    } else {
        const char banner[] =
            "\r\n  Centinex test network - demo host h1 (10.213.0.11)\r\n"
            "  Type 'help' for the commands.\r\n\r\ndemo> ";
        telnet_send(s.telnet, banner, sizeof banner - 1);
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = ::recv(g_fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        telnet_recv(s.telnet, buf, size_t(n));
    }
    logLine("CLOSED");
    telnet_free(s.telnet);
}

// ---- the other ports: bytes written by hand

void serveGarbage()
{
    std::string junk;
    unsigned state = 12345;
    for (int i = 0; i < 64 * 1024; ++i) {
        state = state * 1103515245u + 12345u;
        char c = char((state >> 16) & 0xff);
        if (static_cast<unsigned char>(c) == 0xff)
            c = 'G';
        junk += c;
    }
    sendText(junk);
    sendText("\r\nEND OF GARBAGE\r\n");
}

void serveIac()
{
    const unsigned char iacIac[] = {'A', 'B', 255, 255, 'C', '\r', '\n'};
    sendAll(reinterpret_cast<const char *>(iacIac), sizeof iacIac);
    const unsigned char unknown[] = {255, 251, 200, 255, 253, 201, 255, 250, 202, 1, 2, 255, 240};
    sendAll(reinterpret_cast<const char *>(unknown), sizeof unknown);
    // WILL 203 cut over three segments
    const char cut[] = {char(255), char(251), char(203)};
    for (char c : cut) {
        sendAll(&c, 1);
        pause(60);
    }
    sendText("STILL HERE\r\n");
    pause(100);
    // a subnegotiation far past the library's 16 KiB: its payload is never text
    std::string sb = "\xff\xfa\xc8";
    sb += std::string(20000, 'P');
    sb += "\xff\xf0";
    sendText(sb);
    sendText("AFTER SB\r\n");
    pause(2000);
}

void serveCompress()
{
    sendText("BEFORE COMPRESS\r\n");
    pause(100);
    const unsigned char start[] = {255, 250, 86, 255, 240};
    sendAll(reinterpret_cast<const char *>(start), sizeof start);
    sendText("this is not a deflate stream at all, only JUNK JUNK JUNK\r\n");
    pause(2000);
}

void serveMib()
{
    std::string mib;
    mib.reserve(1 << 20);
    for (int i = 0; i < (1 << 20); ++i)
        mib += char('a' + i % 26);
    sendText(mib);
    sendText("\r\nMIB END\r\n");
}

void serveMidline()
{
    sendText("first line\r\n");
    sendText("last words without an end");
}

void serveSilent()
{
    char buf[256];
    for (;;) {
        const ssize_t n = ::recv(g_fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        logLine("DATA " + hex(buf, size_t(n)));
    }
    logLine("CLOSED");
}

void serveFlood()
{
    // 80 columns: 78 characters and CR LF
    std::string block;
    long line = 0;
    const long total = g_options.floodMib * 1024 * 1024;
    long sent = 0;
    while (sent < total) {
        block.clear();
        while (block.size() < 64 * 1024 && sent + long(block.size()) < total) {
            char head[24];
            std::snprintf(head, sizeof head, "%08ld ", line++);
            std::string l = head;
            while (l.size() < 78)
                l += char('A' + (l.size() + line) % 26);
            block += l + "\r\n";
        }
        if (!sendText(block))
            return;
        sent += long(block.size());
    }
    std::string mib(1 << 20, 'M');
    sendText(mib);
    sendText("\r\nFLOOD END\r\n");
}

void serve(Mode mode)
{
    switch (mode) {
    case Mode::Normal:
    case Mode::Demo:
        serveTelnet(mode);
        break;
    case Mode::Garbage: serveGarbage(); break;
    case Mode::Iac: serveIac(); break;
    case Mode::Compress: serveCompress(); break;
    case Mode::Mib: serveMib(); break;
    case Mode::Midline: serveMidline(); break;
    case Mode::Silent: serveSilent(); break;
    case Mode::Flood: serveFlood(); break;
    }
}

const char *modeName(Mode m)
{
    switch (m) {
    case Mode::Normal: return "normal";
    case Mode::Garbage: return "garbage";
    case Mode::Iac: return "iac";
    case Mode::Compress: return "compress";
    case Mode::Mib: return "mib";
    case Mode::Midline: return "midline";
    case Mode::Silent: return "silent";
    case Mode::Flood: return "flood";
    case Mode::Demo: return "demo";
    }
    return "?";
}

bool parseLong(const char *text, long low, long high, long &out)
{
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || !end || *end || v < low || v > high)
        return false;
    out = v;
    return true;
}

int listenOn(const std::string &address, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1 || ::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0
        || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int main(int argc, char **argv)
{
    const std::map<std::string, Mode> modes = {
        {"--normal", Mode::Normal}, {"--garbage", Mode::Garbage}, {"--iac", Mode::Iac},
        {"--compress", Mode::Compress}, {"--mib", Mode::Mib}, {"--midline", Mode::Midline},
        {"--silent", Mode::Silent}, {"--flood", Mode::Flood}, {"--demo", Mode::Demo}};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "cnx_telnet_server: %s needs a value\n", arg.c_str());
            return 2;
        }
        const char *value = argv[++i];
        long number = 0;
        if (arg == "--address") {
            g_options.address = value;
        } else if (arg == "--log") {
            g_options.log = value;
        } else if (arg == "--lifetime" && parseLong(value, 1, 86400, number)) {
            g_options.lifetime = number;
        } else if (arg == "--flood-mib" && parseLong(value, 1, 256, number)) {
            g_options.floodMib = number;
        } else if (modes.count(arg) && parseLong(value, 1, 65535, number)) {
            g_options.ports[modes.at(arg)] = int(number);
        } else {
            std::fprintf(stderr, "cnx_telnet_server: bad option %s %s\n", arg.c_str(), value);
            return 2;
        }
    }
    in_addr own{};
    if (inet_pton(AF_INET, g_options.address.c_str(), &own) != 1 || (ntohl(own.s_addr) & 0xffff0000u) != 0x0ad50000u) {
        std::fprintf(stderr, "cnx_telnet_server: the address must be in 10.213.0.0/16\n");
        return 2;
    }
    signal(SIGCHLD, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    std::vector<pollfd> fds;
    std::vector<Mode> fdModes;
    for (const auto &[mode, port] : g_options.ports) {
        const int fd = listenOn(g_options.address, port);
        if (fd < 0) {
            std::fprintf(stderr, "cnx_telnet_server: cannot listen on %s:%d (%s): %s\n", g_options.address.c_str(),
                         port, modeName(mode), std::strerror(errno));
            return 1;
        }
        fds.push_back({fd, POLLIN, 0});
        fdModes.push_back(mode);
    }
    std::printf("cnx_telnet_server: listening on %zu ports of %s\n", fds.size(), g_options.address.c_str());
    std::fflush(stdout);
    const time_t end = std::time(nullptr) + g_options.lifetime;
    while (std::time(nullptr) < end) {
        const int ready = ::poll(fds.data(), fds.size(), 1000);
        if (ready <= 0)
            continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            sockaddr_in peer{};
            socklen_t len = sizeof peer;
            const int fd = ::accept4(fds[i].fd, reinterpret_cast<sockaddr *>(&peer), &len, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++g_connection;
            if ((ntohl(peer.sin_addr.s_addr) & 0xffff0000u) != 0x0ad50000u) {
                ::close(fd);
                continue;
            }
            const pid_t child = fork();
            if (child == 0) {
                for (const pollfd &l : fds)
                    ::close(l.fd);
                signal(SIGCHLD, SIG_DFL);
                alarm(unsigned(g_options.lifetime));
                g_fd = fd;
                logLine(std::string("CONNECT ") + modeName(fdModes[i]));
                serve(fdModes[i]);
                ::shutdown(fd, SHUT_RDWR);
                ::close(fd);
                _exit(0);
            }
            ::close(fd);
        }
    }
    return 0;
}
