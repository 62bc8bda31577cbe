// Drives prepared by someone else: files the program reads that are no plain files
// or far too large, links where the program walks, twins that differ by case only,
// and the debris of failed runs. Each must be refused or handled before anything
// moves, and nothing outside the drive may change.
#include "core/temp_drive.h"
#include "engine/vault.h"
#include "platform/fs.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace sr::test {
namespace {

namespace fsys = std::filesystem;

// Runs `work` and fails the test when it has not finished within a few seconds:
// a pipe read without care would wait forever.
template <typename Work> auto Promptly(Work work) {
    auto result = std::async(std::launch::async, work);
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "still waiting after 20 s";
        std::_Exit(1); // the worker would hold the process forever
    }
    return result.get();
}

// What may stand where the vault's password file or move list should be.
enum class Planted { Fifo, LinkToZero, Sparse };

bool Plant(Planted kind, const Path& file) {
    switch (kind) {
    case Planted::Fifo:
#ifdef _WIN32
        return false;
#else
        return ::mkfifo(file.c_str(), 0666) == 0;
#endif
    case Planted::LinkToZero:
        return TryCreateSymlink("/dev/zero", file);
    case Planted::Sparse:
        WriteText(file, "");
        fsys::resize_file(file, 8ull << 30); // 8 GiB that take no room
        return true;
    }
    return false;
}

TEST(HostileDrive, VaultFilesThatAreNoPlainFilesOrTooLargeAreRefusedByName) {
    for (const auto kind : {Planted::Fifo, Planted::LinkToZero, Planted::Sparse}) {
        for (const auto& planted : {vault::PasswordFilePath(), vault::MoveListPath()}) {
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " at " << planted);
            World world;
            const auto root = world.drive();
            WriteText(root / "docs.txt", "docs");
            ASSERT_FALSE(vault::CreateVault(root));
            fs::DeleteFile(root / planted);
            if (!Plant(kind, root / planted))
                continue; // this system has no such thing to plant
            const auto before = Manifest(root);
            EXPECT_FALSE(Promptly([&] { return world.facade().IsProtected(root); }));
            for (const int code : {0, 2, 3, 4}) {
                const auto target = code == 0 || code == 3 ? root / "docs.txt" : root;
                EXPECT_EQ(Promptly([&] { return world.Run(code, target, u"pw"); }), 1018) << code;
                EXPECT_NE(world.facade().GetErrorMessage().find(planted.filename().string()),
                          std::string::npos)
                    << world.facade().GetErrorMessage();
            }
            EXPECT_EQ(Manifest(root), before);
        }
    }
}

} // namespace
} // namespace sr::test
