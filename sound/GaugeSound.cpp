// A stand-in for the simulator's sound library: plays nothing, and reports
// every call to the library services so that the count outlives this
// library's unloading and a test or trace can read it.
//
// Built with GAUGESOUND_WITHOUT_TERMINATE it lacks TerminateSounds, to show
// how a module copes with a library that misses an export.
#include "platform/libsvc.h"

#if defined(_WIN32)
#define SOUND_EXPORT extern "C" __declspec(dllexport)
#define SOUND_API __stdcall
#else
#define SOUND_EXPORT extern "C" __attribute__((visibility("default")))
#define SOUND_API
#endif

namespace {

void note(const char* function) {
#if defined(_WIN32)
    // Windows has no shared place of ours: the count lives in the process
    // environment, which outlives this library.
    char name[64] = "GAUGESOUND_CALLS_";
    lstrcatA(name, function);
    char text[16] = "0";
    GetEnvironmentVariableA(name, text, sizeof text);
    unsigned count = 0;
    for (const char* c = text; *c >= '0' && *c <= '9'; ++c) count = count * 10 + static_cast<unsigned>(*c - '0');
    wsprintfA(text, "%u", count + 1);
    SetEnvironmentVariableA(name, text);
#else
    libsvc_note_call("GaugeSound", function);
#endif
}

}  // namespace

SOUND_EXPORT int SOUND_API GaugePlaySound() {
    note("GaugePlaySound");
    return 0;
}

SOUND_EXPORT int SOUND_API GaugeStopSound() {
    note("GaugeStopSound");
    return 0;
}

#if !defined(GAUGESOUND_WITHOUT_TERMINATE)
SOUND_EXPORT int SOUND_API TerminateSounds() {
    note("TerminateSounds");
    return 0;
}
#endif
