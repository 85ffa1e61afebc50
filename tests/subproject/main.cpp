// Loads one module of the added tree through its host library and runs a frame.
#include <iostream>

#include "host/host.h"

int main() {
    try {
        host::Host panel(GAUGES_DIR);
        panel.load("Torvane_Background2");
        panel.frame();
        std::cout << "loaded " << panel.gauges().size() << " gauge\n";
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
