// `describe`: a module's static records as one JSON object, read through the
// records the host itself uses.
#pragma once

#include "host/json.h"
#include "host/module.h"

namespace host {

Json describe(const Module& module);

}  // namespace host
