/*
 * Reads a whole file into a string in 64 KiB chunks and stops with an error as soon as the bytes
 * read pass the limit.
 */
#include "files.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace velto::sim {

bool readFile(const std::string &path, std::string &out, size_t limit, std::string *error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    out.clear();
    char buffer[65536];
    // The last, short chunk makes read fail, but gcount still holds its bytes, so they are
    // appended before the loop ends.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        out.append(buffer, size_t(in.gcount()));
        if (out.size() > limit) {
            *error = path + " is larger than " + std::to_string(limit) + " bytes";
            return false;
        }
    }
    if (in.bad()) {
        *error = "cannot read " + path;
        return false;
    }
    return true;
}

}  // namespace velto::sim
