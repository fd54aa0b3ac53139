#pragma once
// Memory figures of a process as its /proc status file gives them.

#include <cstdlib>
#include <fstream>
#include <string>

namespace kestrane::bench {

// A line "Name:   1234 kB" of a status file (/proc/<pid>/status), in MiB; 0
// when absent.
inline double StatusMiB(const std::string& AStatusFile, const std::string& AName) {
  std::ifstream in(AStatusFile);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(AName + ":", 0) == 0) return std::strtod(line.c_str() + AName.size() + 1, nullptr) / 1024.0;
  return 0;
}

}  // namespace kestrane::bench
