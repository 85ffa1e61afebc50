/*
 * Turns a loaded module into one JSON object, filled in the order linkage, gauge, elements, mouse,
 * bitmaps. Elements are taken from the module's chain by index, and the row in the kind table
 * decides which common keys apply and then adds the kind's own. Gauge routines are only compared
 * with null here, never called.
 */
#include "host/describe.h"

#include "host/element_kinds.h"
#include "host/resources.h"

namespace host {

namespace {

Json point(PIXPOINT p) { return Json::array({p.x, p.y}); }

Json mouse_type(MOUSE_RECT_TYPE type) {
    switch (type) {
        case MOUSE_RECT_PARENT: return "parent";
        case MOUSE_RECT_USER: return "user";
        case MOUSE_RECT_CHILD: return "child";
        case MOUSE_RECT_END_PARENT: return "end_parent";
        case MOUSE_RECT_EOL: return "end";
    }
    // A type without a name above is reported as its plain number, so the value of "type" can be a
    // string or an integer.
    return static_cast<std::uint32_t>(type);
}

Json element(std::size_t index, const ELEMENT_HEADER& e) {
    const ElementKind& kind = element_kind(e);
    Json j;
    // Elements are numbered from one in the output: chain index 0 becomes "i": 1.
    j["i"] = index + 1;
    j["kind"] = kind.name;
    j["bitmap"] = kind.bitmap ? Json(e.resource_id) : Json();
    j["pos"] = point(e.position);
    j["offset"] = point(e.ofs);
    j["image_flags"] = e.image_flags;
    Json sources = Json::array();
    // Only the variable's id is read, through the byte offset in the kind's row.
    for (const Field source : kind.sources) sources.push_back(field<MODULE_VAR>(e, source).id);
    j["sources"] = sources;
    if (kind.window) j["window"] = e.resource_id + 1;
    kind.describe(e, j);
    return j;
}

}  // namespace

Json describe(const Module& module) {
    const MODULE_LINKAGE& l = module.linkage();
    const GAUGEHDR& g = module.gauge();
    Json out;
    int gauges = 0;
    for (PGAUGEHDR h : l.gauge_header_ptr) {
        // The first null ends the list, so headers after a gap are not counted; a full array ends
        // with the loop itself.
        if (h == nullptr) break;
        ++gauges;
    }
    out["linkage"] = {{"module_id", l.module_id}, {"flags", l.flags}, {"priority", l.priority},
                      {"version", l.version}, {"gauges", gauges}};
    const bool routines_null = g.query_routine == nullptr && g.install_routine == nullptr &&
                               g.initialize_routine == nullptr && g.update_routine == nullptr &&
                               g.generate_routine == nullptr && g.draw_routine == nullptr && g.kill_routine == nullptr;
    out["gauge"] = {{"version", g.gauge_header_version}, {"name", g.gauge_name},   {"size_x_mm", g.size_x_mm},
                    {"size_y_mm", g.size_y_mm},          {"user_data", g.user_data}, {"routines_null", routines_null}};

    Json elements = Json::array();
    for (std::size_t i = 0; i < module.chain().size(); ++i) elements.push_back(element(i, *module.chain()[i].header));
    out["elements"] = elements;

    Json mouse = Json::array();
    for (const MOUSERECT& r : module.mouse()) {
        Json m;
        m["type"] = mouse_type(r.rect_type);
        const PIXBOX& b = r.relative_box;
        m["box"] = Json::array({b.x, b.y, b.w, b.h});
        m["cursor"] = r.cursor;
        m["flags"] = r.mouse_flags;
        // Other rectangle types get no "tooltip" key at all, while a user rectangle without text
        // gets the key with an empty Json.
        if (r.rect_type == MOUSE_RECT_USER) {
            m["tooltip"] = r.tooltip_text != nullptr ? Json(cp1252_to_utf8(r.tooltip_text)) : Json();
        }
        mouse.push_back(m);
    }
    out["mouse"] = mouse;

    Json bitmaps = Json::array();
    for (const Bitmap& b : read_bitmaps(module)) {
        bitmaps.push_back({{"id", b.id}, {"width", b.width}, {"height", b.height}, {"bits", b.bits}});
    }
    out["bitmaps"] = bitmaps;
    return out;
}

}  // namespace host
