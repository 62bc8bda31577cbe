// The fuzz input as a file, and a folder for what a target writes: the parsers
// under test read from disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

// A folder of this process's own, removed when the run ends.
inline const std::filesystem::path& ScratchFolder() {
    static const struct Scratch {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("strongroom-fuzz-" + std::to_string(getpid()));
        Scratch() { std::filesystem::create_directories(path); }
        ~Scratch() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } scratch;
    return scratch.path;
}

inline std::filesystem::path ScratchFile(const uint8_t* data, size_t size) {
    const auto path = ScratchFolder() / "input";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}
