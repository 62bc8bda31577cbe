/*
 * Ties this executable's verifier cost to the release cost.
 */
#include "passwords/verifier.h"

namespace sr {

VerifierCost ProgramVerifierCost() {
    return kReleaseVerifierCost;
}

} // namespace sr
