// Reading the files the simulator's tools are handed.
#pragma once

#include <cstddef>
#include <string>

namespace velto::sim {

// The whole file, refused (false with a message) above `limit` bytes.
bool readFile(const std::string &path, std::string &out, size_t limit, std::string *error);

}  // namespace velto::sim
