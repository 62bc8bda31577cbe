// One password check as the program makes it: a verifier of the program's fixed
// cost, checked against the right password. Prints the median seconds of N checks.
//   verifier_check N
#include "passwords/verifier.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const auto stored = sr::MakeVerifier(u"bench-password", sr::kReleaseVerifierCost);
    if (stored.empty())
        return 1;
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!sr::PasswordOpens(stored, u"bench-password", sr::OldDigest::Exact))
            return 1;
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%.6f %d\n", seconds[seconds.size() / 2], runs);
    return 0;
}
