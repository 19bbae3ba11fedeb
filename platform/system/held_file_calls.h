// The two calls on a held file that each system implements in its own shared_files_*.cpp and
// that the system-independent part of the file classes (shared_files.cpp) reads through.
#pragma once

#include "platform/system/shared_files.h"

#include <cstddef>
#include <cstdint>

// The bytes at offset, up to size; 0 at the end, below 0 on an error.
long ReadHeldFileAt(NativeFile file, char* buffer, std::size_t size, std::uint64_t offset);
// The file's length; 0 for no file.
std::uint64_t SizeOfHeldFile(NativeFile file);
