// Measures the driver access library against bare Unix-socket round trips of
// the same size, side by side in one run, and prints the two ratios:
//   (a) one scalar call (GetLinkQuality) through velto-simd
//       vs. one request/reply over a connected socket pair between two processes;
//   (b) VeltoAdapterIsAvailable (lookup, connect, one call, close)
//       vs. a bare connect, one request/reply and close;
//   (c) one status poll as the front ends run it (cardIsPresent,
//       updateNetProperties, updateCardProperties)
//       vs. the same number of bare round trips (one of them with a connect).
// Every process of both sides is pinned to the same CPU (sched_setaffinity),
// so the two sides pay the same wake-up costs; medians over many calls.
#include <velto/VeltoNIC.h>
#include <velto/iokit_wire.h>
#include <velto/veltoAPI.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void pinToCpu(int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

double medianNs(std::vector<double> &samples)
{
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

template <typename F> double measure(int iterations, F &&f)
{
    for (int i = 0; i < iterations / 10; ++i)
        f();  // warm-up
    std::vector<double> samples;
    samples.reserve(iterations);
    for (int i = 0; i < iterations; ++i) {
        auto t0 = Clock::now();
        f();
        samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
    }
    return medianNs(samples);
}

// A server process answering each request with a reply of the wire's sizes.
void echoServe(int fd)
{
    alignas(8) unsigned char buf[velto::wire::kMaxRequestBytes];
    velto::wire::ReplyHeader reply{};
    reply.magic = velto::wire::kReplyMagic;
    reply.scalarOutCount = 1;
    for (;;) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return;
        if (send(fd, &reply, sizeof reply, MSG_NOSIGNAL) < 0)
            return;
    }
}

pid_t startSimd(const char *simd, const std::string &registry, int cpu)
{
    pid_t pid = fork();
    if (pid == 0) {
        pinToCpu(cpu);
        execl(simd, simd, "--registry", registry.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

}  // namespace

// The driver calls the simulator logged since the last reset.
int loggedCalls(const std::string &registry)
{
    std::string command = std::string(VELTO_SIMCTL_PATH) + " --registry '" + registry + "' calls";
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return -1;
    int lines = 0;
    for (int c; (c = fgetc(p)) != EOF;)
        lines += c == '\n';
    pclose(p);
    return lines;
}

int main(int argc, char **argv)
{
    const char *simd = argc > 1 ? argv[1] : VELTO_SIMD_PATH;
    const int iterations = argc > 2 ? std::atoi(argv[2]) : 20000;
    const int cpu = 0;
    pinToCpu(cpu);
    signal(SIGPIPE, SIG_IGN);

    char dirTemplate[] = "/tmp/velto-bench-XXXXXX";
    std::string registry = mkdtemp(dirTemplate);
    setenv("VELTO_REGISTRY", registry.c_str(), 1);
    pid_t simdPid = startSimd(simd, registry, cpu);
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!VeltoAdapterIsAvailable()) {
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "driver_bench: velto-simd did not come up\n");
            kill(simdPid, SIGTERM);
            return 1;
        }
        usleep(10000);
    }

    // (a) one scalar call
    VeltoDeviceContext ctx;
    std::memset(&ctx, 0, sizeof ctx);
    if (VeltoAPIInitialize(&ctx) != Status_Success) {
        std::fprintf(stderr, "driver_bench: cannot attach\n");
        return 1;
    }
    uint32_t quality = 0;
    double callNs = measure(iterations, [&] { GetLinkQuality(&ctx, &quality); });
    VeltoAPIUninitialize(&ctx);

    int pair[2];
    socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair);
    pid_t echo = fork();
    if (echo == 0) {
        close(pair[0]);
        echoServe(pair[1]);
        _exit(0);
    }
    close(pair[1]);
    velto::wire::RequestHeader request{};
    request.magic = velto::wire::kRequestMagic;
    request.selector = 29;
    request.scalarOutCount = 1;
    velto::wire::ReplyHeader reply{};
    double bareNs = measure(iterations, [&] {
        send(pair[0], &request, sizeof request, MSG_NOSIGNAL);
        recv(pair[0], &reply, sizeof reply, 0);
    });
    close(pair[0]);
    waitpid(echo, nullptr, 0);

    // (b) presence probe
    double probeNs = measure(iterations / 4, [] { VeltoAdapterIsAvailable(); });

    std::string barePath = registry + "/bare";
    std::string error;
    int listener = velto::wire::listenAt(barePath, &error);
    pid_t acceptor = fork();
    if (acceptor == 0) {
        for (;;) {
            pollfd p{listener, POLLIN, 0};
            poll(&p, 1, -1);
            int c = accept(listener, nullptr, nullptr);
            if (c < 0)
                continue;
            echoServe(c);
            close(c);
        }
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, barePath.c_str(), sizeof addr.sun_path - 1);
    double bareConnectNs = measure(iterations / 4, [&] {
        int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        send(fd, &request, sizeof request, MSG_NOSIGNAL);
        recv(fd, &reply, sizeof reply, 0);
        close(fd);
    });
    kill(acceptor, SIGKILL);
    waitpid(acceptor, nullptr, 0);
    close(listener);

    // (c) one status poll
    VeltoNIC nic;
    nic.attachToDriver();
    auto poll = [&] {
        nic.cardIsPresent();
        nic.updateNetProperties();
        nic.updateCardProperties();
    };
    std::system((std::string(VELTO_SIMCTL_PATH) + " --registry '" + registry + "' reset-calls").c_str());
    poll();
    const int roundTrips = loggedCalls(registry);
    double pollNs = measure(iterations / 10, poll);
    double barePollNs = bareConnectNs + (roundTrips - 1) * bareNs;
    nic.detachFromDriver();

    kill(simdPid, SIGTERM);
    waitpid(simdPid, nullptr, 0);
    unlink(barePath.c_str());
    rmdir(registry.c_str());

    std::printf("all processes pinned to CPU %d; medians over %d calls (%d for connects)\n", cpu, iterations,
                iterations / 4);
    std::printf("(a) GetLinkQuality via velto-simd      %8.0f ns\n", callNs);
    std::printf("    bare request/reply, socket pair    %8.0f ns\n", bareNs);
    std::printf("    ratio                              %8.2f  (target <= 1.30)\n", callNs / bareNs);
    std::printf("(b) VeltoAdapterIsAvailable            %8.0f ns\n", probeNs);
    std::printf("    bare connect + request/reply + close %6.0f ns\n", bareConnectNs);
    std::printf("    ratio                              %8.2f  (target <= 1.50)\n", probeNs / bareConnectNs);
    std::printf("(c) one status poll (%d driver round trips) %6.0f ns  (target < 1 ms)\n", roundTrips, pollNs);
    std::printf("    same number of bare round trips      %6.0f ns\n", barePollNs);
    std::printf("    ratio                              %8.2f  (target <= 1.30)\n", pollNs / barePollNs);
    return 0;
}
