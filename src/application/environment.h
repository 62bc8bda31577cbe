// The environment the running program's engines work in.
#pragma once

#include "engine/environment.h"

namespace sr {

// The system's volumes, the user's records, the language beside the executable.
const EngineEnvironment& DefaultEnvironment();

} // namespace sr
