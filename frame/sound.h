// The module's binding to the simulator's one sound library, "GaugeSound".
//
// No gauge plays a sound; every module binds the library and asks it to end
// all sounds when its gauge is killed. The library may be absent, or lack an
// export: each missing piece stays null and is skipped.
#pragma once

#include "frame/gauges.h"
#include "platform/libsvc.h"

namespace frame::sound {

inline constexpr const char* kLibraryName = "GaugeSound";

using PlaySound = SINT32(FSAPI*)();  // resolved and kept, never called
using StopSound = SINT32(FSAPI*)();  // resolved and kept, never called
using TerminateSounds = SINT32(FSAPI*)();

struct Binding {
    HMODULE library = nullptr;
    PlaySound play = nullptr;
    StopSound stop = nullptr;
    TerminateSounds terminate = nullptr;
};

// The module's binding (one per module file, shared by its instances).
extern Binding binding;

// PRE_INITIALIZE: load the library only when no handle is held, then resolve.
void initialize();
// PRE_UPDATE and PRE_KILL: ask afresh whether the library is loaded (no
// reference), load it when it is not, then resolve. When the library found is
// the very handle the entry points were resolved from, they stand as they are:
// resolving them again would give the same results.
void rebind();
// PRE_KILL: end all sounds, if the library offers it, then drop our reference.
void shutdown();

}  // namespace frame::sound
