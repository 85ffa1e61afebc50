#include "frame/sound.h"

namespace frame::sound {

Binding binding;

namespace {

// The handle the three entry points were last resolved from. A handle names
// one mapping of the library, so while the library found loaded is the same
// handle, resolving again would give the same three results.
HMODULE resolved_from = nullptr;

template <class Fn>
Fn resolve(const char* name) {
    if (binding.library == nullptr) return nullptr;
    // FARPROC's type says nothing of the export's own (on 64-bit Windows it
    // even returns a 64-bit integer); the library defines each export with
    // the panel convention. Through void(*)(), the one function type that
    // stands for any, the cast says so.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(binding.library, name)));
}

// Always all three, always in this order.
void resolve_all() {
    binding.play = resolve<PlaySound>("GaugePlaySound");
    binding.stop = resolve<StopSound>("GaugeStopSound");
    binding.terminate = resolve<TerminateSounds>("TerminateSounds");
    resolved_from = binding.library;
}

}  // namespace

void initialize() {
    if (binding.library == nullptr) binding.library = LoadLibraryA(kLibraryName);
    resolve_all();
}

void rebind() {
    binding.library = GetModuleHandleA(kLibraryName);
    if (binding.library != nullptr && binding.library == resolved_from) return;  // nothing changed
    // Not loaded (load it), or loaded afresh since the last look: resolve.
    if (binding.library == nullptr) binding.library = LoadLibraryA(kLibraryName);
    resolve_all();
}

void shutdown() {
    if (binding.terminate != nullptr) binding.terminate();
    if (binding.library != nullptr) FreeLibrary(binding.library);
}

}  // namespace frame::sound
