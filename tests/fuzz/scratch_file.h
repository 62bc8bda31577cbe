// The fuzz input as a file: the parsers under test read from disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

inline std::filesystem::path ScratchFile(const uint8_t* data, size_t size) {
    // One file per process, removed when the run ends.
    static const struct Scratch {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("strongroom-fuzz-" + std::to_string(getpid()));
        ~Scratch() { std::remove(path.c_str()); }
    } scratch;
    if (FILE* f = std::fopen(scratch.path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return scratch.path;
}
