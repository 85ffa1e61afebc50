// The art tool: `<Name>_art OUTDIR` draws the module's bitmaps into OUTDIR.
#include <cstdio>
#include <exception>

#include "art/module_art.h"

int main(int argc, char** argv) {
    const char* self = argc > 0 ? argv[0] : "art tool";
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", self);
        return 2;
    }
    try {
        art::write_module_art(module_art, argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: error: %s\n", self, e.what());
        return 1;
    }
    return 0;
}
