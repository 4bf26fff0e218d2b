// FuzzFolder: a private folder of a fuzz target's own for the files it reads and writes, made
// once per process and removed at its end.
#pragma once

#include <string>

namespace sequora::fuzz {

// The folder (mode 0700, in /dev/shm or else the system's temporary folder).
const std::string& Folder();

// Writes `size` bytes to a file of the folder (mode 0600) and returns its path.
std::string WriteFile(const std::string& name, const unsigned char* data, std::size_t size);

// Removes every file of the folder.
void Empty();

}  // namespace sequora::fuzz
