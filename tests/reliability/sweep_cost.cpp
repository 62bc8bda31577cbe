// The verifier cost of the tool the reliability sweeps run: the cheapest the hash
// allows. What the sweeps check (nothing lost, torn or left unflushed) does not
// depend on the cost of a hash.
#include "passwords/verifier.h"

namespace sr {

VerifierCost ProgramVerifierCost() {
    return {1, 64};
}

} // namespace sr
