// Running a checked scenario through the host, its trace printed as it goes.
#include <algorithm>
#include <ostream>

#include "host/scenario.h"
#include "host/trace.h"

namespace host {

namespace {

// Plays the steps of a parsed scenario on a host, one after another, while a printer attached as
// the host's observer writes the trace. The gauges are loaded after the printer is attached and
// before the first step. Steps name a gauge and instance, and live looks that pair up when the
// step runs, so no Gauge pointer is kept across a kill. A pair the host does not have ends the run
// with HostError.
Gauge& live(Host& host, const std::string& name, int instance) {
    Gauge* g = host.find(name, instance);
    if (g == nullptr) throw HostError("no live instance " + std::to_string(instance) + " of " + name);
    return *g;
}

}  // namespace

void run_scenario(const Scenario& scenario, Host& host, std::ostream& out, const SnapshotTaker& snapshot) {
    // Settled before anything is loaded, so a run without a taker does not fail halfway. Scenarios
    // with no snapshot step need none.
    const bool takes_pictures = std::any_of(scenario.steps.begin(), scenario.steps.end(),
                                            [](const Step& s) { return std::holds_alternative<step::Snapshot>(s); });
    if (takes_pictures && !snapshot) throw HostError("this host cannot take snapshots: it has no renderer");

    TracePrinter printer(out, kTraceHold);
    host.set_observer(&printer);
    // Takes the printer off the host on every way out, exceptions included. It is declared after
    // the printer and so destroyed before it, which keeps the host from holding a pointer to a
    // dead observer.
    struct Detach {
        Host& host;
        ~Detach() { host.set_observer(nullptr); }
    } detach{host};

    host.load(scenario.gauges);
    for (const Step& step : scenario.steps) {
        if (const auto* s = std::get_if<step::Set>(&step)) {
            for (const auto& [token, value] : s->values) host.sim().set(token, value);
        } else if (const auto* f = std::get_if<step::Frames>(&step)) {
            for (long i = 0; i < f->count; ++i) host.frame();
        } else if (const auto* sv = std::get_if<step::Service>(&step)) {
            host.service(live(host, sv->gauge, sv->instance), sv->id);
        } else if (const auto* m = std::get_if<step::Mouse>(&step)) {
            host.mouse(live(host, m->gauge, m->instance), m->kind, m->at, m->then);
        } else if (const auto* d = std::get_if<step::Drag>(&step)) {
            Gauge& g = live(host, d->gauge, d->instance);
            switch (d->phase) {
                case step::Drag::Phase::Begin: host.drag_begin(g, d->at); break;
                // A begin where no area drags leaves nothing to move or end.
                case step::Drag::Phase::Move:
                    // The host's current drag must be on this very gauge; otherwise the step does
                    // nothing.
                    if (host.dragging() == &g) host.drag_move(d->at);
                    break;
                case step::Drag::Phase::End:
                    if (host.dragging() == &g) host.drag_end();
                    break;
            }
        } else if (const auto* l = std::get_if<step::Load>(&step)) {
            host.load(l->gauge);
        } else if (const auto* k = std::get_if<step::Kill>(&step)) {
            // Without a number the newest instance is taken, the same choice the parser's check
            // made.
            Gauge* g = k->instance ? host.find(k->gauge, *k->instance) : host.newest(k->gauge);
            if (g == nullptr) throw HostError("no live instance of " + k->gauge + " to kill");
            host.kill(*g);
        } else if (const auto* ms = std::get_if<step::ModelSwitch>(&step)) {
            host.set_model_enabled(ms->on);
        } else if (std::holds_alternative<step::ProbeSound>(step)) {
            // Probe results go through the same printer as the host's own records, not straight to
            // `out`.
            printer.line(sound_record(probe_sound()));
        } else if (const auto* shot = std::get_if<step::Snapshot>(&step)) {
            snapshot(host, *shot);
        } else if (const auto* pn = std::get_if<step::ProbeNamed>(&step)) {
            printer.line(named_value_record(host.named(), pn->name));
        }
    }
    // The printer hands on what it still holds first; only then is flushing the stream of use.
    printer.flush();
    out.flush();
}

}  // namespace host
