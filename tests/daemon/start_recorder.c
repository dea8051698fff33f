/* Stand-in for a program the suite starts (the status application, the
 * preferences host): appends one line per start to $VELTO_RECORD_FILE,
 *
 *     <pid> TAB <parent pid> TAB <argv[0]> [TAB <argv[1]> ...] NEWLINE
 *
 * in one write, then exits at once (so its parent has a child to reap), or
 * after $VELTO_RECORD_LINGER_MS milliseconds, with $VELTO_RECORD_EXIT_STATUS
 * (default 0). */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    const char *file = getenv("VELTO_RECORD_FILE");
    if (!file || !*file)
        return 2;
    size_t size = 64;
    for (int i = 0; i < argc; ++i)
        size += strlen(argv[i]) + 1;
    char *line = malloc(size);
    if (!line)
        return 3;
    int n = snprintf(line, size, "%ld\t%ld", (long)getpid(), (long)getppid());
    for (int i = 0; i < argc; ++i)
        n += snprintf(line + n, size - (size_t)n, "\t%s", argv[i]);
    line[n++] = '\n';
    int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, line, (size_t)n) != n)
        return 4;
    close(fd);
    free(line);
    const char *linger = getenv("VELTO_RECORD_LINGER_MS");
    if (linger && *linger) {
        long ms = atol(linger);
        struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
        nanosleep(&t, NULL);
    }
    const char *exitStatus = getenv("VELTO_RECORD_EXIT_STATUS");
    return exitStatus && *exitStatus ? atoi(exitStatus) : 0;
}
