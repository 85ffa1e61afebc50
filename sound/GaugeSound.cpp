// A stand-in for the simulator's sound library: plays nothing, and reports
// every call to the library services so that the count outlives this
// library's unloading and a test or trace can read it.
//
// Built with GAUGESOUND_WITHOUT_TERMINATE it lacks TerminateSounds, to show
// how a module copes with a library that misses an export.
#include "frame/gauges.h"
#include "platform/libsvc.h"

#if defined(_WIN32)
#define SOUND_EXPORT extern "C" __declspec(dllexport)
#else
#define SOUND_EXPORT extern "C" __attribute__((visibility("default")))
#endif
// The modules call the library with the panel system's convention.
#define SOUND_API FSAPI

namespace {

void note(const char* function) {
#if defined(_WIN32)
    // Windows has no shared place of ours: the count lives in the process
    // environment, which outlives this library.
    // Digits by hand: wsprintfA would bring in user32, and the C runtime's
    // formatting is more than a counter needs.
    char name[64] = "GAUGESOUND_CALLS_";
    lstrcatA(name, function);
    char text[16] = "0";
    GetEnvironmentVariableA(name, text, sizeof text);
    unsigned count = 0;
    for (const char* c = text; *c >= '0' && *c <= '9'; ++c) count = count * 10 + static_cast<unsigned>(*c - '0');
    ++count;
    char digits[16];
    int n = 0;
    do digits[n++] = static_cast<char>('0' + count % 10);
    while ((count /= 10) != 0);
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    text[n] = '\0';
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
