#include "host/describe.h"

#include <cstring>

#include "host/resources.h"

namespace host {

namespace {

Json point(PIXPOINT p) { return Json::array({p.x, p.y}); }

Json sources(ELEMENT_HEADER* element) {
    Json tokens = Json::array();
    for (const MODULE_VAR* var : element_sources(element)) tokens.push_back(var->id);
    return tokens;
}

Json mouse_type(MOUSE_RECT_TYPE type) {
    switch (type) {
        case MOUSE_RECT_PARENT: return "parent";
        case MOUSE_RECT_USER: return "user";
        case MOUSE_RECT_CHILD: return "child";
        case MOUSE_RECT_END_PARENT: return "end_parent";
        case MOUSE_RECT_EOL: return "end";
    }
    return static_cast<std::uint32_t>(type);
}

Json element(std::size_t index, ELEMENT_HEADER* e) {
    Json j;
    j["i"] = index + 1;
    j["kind"] = element_kind_name(e->element_type);
    j["bitmap"] = e->element_type == ELEMENT_TYPE_STRING ? Json() : Json(e->resource_id);
    j["pos"] = point(e->position);
    j["offset"] = point(e->ofs);
    j["image_flags"] = e->image_flags;
    j["sources"] = sources(e);
    switch (e->element_type) {
        case ELEMENT_TYPE_NEEDLE: {
            const auto* n = reinterpret_cast<const ELEMENT_NEEDLE*>(e);
            Json cal = Json::array();
            for (UINT32 k = 0; k < n->nonlinearity_count && n->nonlinearity_table != nullptr; ++k) {
                const NONLINEARITY& p = n->nonlinearity_table[k];
                cal.push_back(Json::array({number(p.value), p.pt.x, p.pt.y}));
            }
            j["calibration"] = cal;
            break;
        }
        case ELEMENT_TYPE_STRING: {
            const auto* s = reinterpret_cast<const ELEMENT_STRING*>(e);
            j["box"] = point(s->img_size);
            j["color"] = s->fg_color;
            j["bg_color"] = s->bg_color;
            j["hl_color"] = s->hilite_color;
            j["font"] = cp1252_to_utf8(std::string(s->font_face, strnlen(s->font_face, FONT_NAME_LENGTH)));
            j["weight"] = s->font_weight;
            j["charset"] = s->char_set;
            break;
        }
        case ELEMENT_TYPE_SLIDER: {
            const auto* s = reinterpret_cast<const ELEMENT_SLIDER*>(e);
            j["scale"] = Json::array({number(s->scale_x), number(s->scale_y)});
            break;
        }
        case ELEMENT_TYPE_ICON: j["images"] = reinterpret_cast<const ELEMENT_ICON*>(e)->switch_count; break;
        case ELEMENT_TYPE_MOVING_IMAGE: {
            const auto* m = reinterpret_cast<const ELEMENT_MOVING_IMAGE*>(e);
            j["window"] = e->resource_id + 1;
            j["range_x"] = Json::array({number(m->min_x), number(m->max_x)});
            j["range_y"] = Json::array({number(m->min_y), number(m->max_y)});
            break;
        }
        case ELEMENT_TYPE_SPRITE: {
            const auto* s = reinterpret_cast<const ELEMENT_SPRITE*>(e);
            j["window"] = e->resource_id + 1;
            j["scale"] = Json::array({number(s->scale_x), number(s->scale_y), number(s->scale_0)});
            break;
        }
        case ELEMENT_TYPE_STATIC_IMAGE: break;
    }
    return j;
}

}  // namespace

Json describe(const Module& module) {
    const MODULE_LINKAGE& l = module.linkage();
    const GAUGEHDR& g = module.gauge();
    Json out;
    int gauges = 0;
    for (PGAUGEHDR h : l.gauge_header_ptr) {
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
    for (std::size_t i = 0; i < module.chain().size(); ++i) elements.push_back(element(i, module.chain()[i].header));
    out["elements"] = elements;

    Json mouse = Json::array();
    for (const MOUSERECT& r : module.mouse()) {
        Json m;
        m["type"] = mouse_type(r.rect_type);
        const PIXBOX& b = r.relative_box;
        m["box"] = Json::array({b.x, b.y, b.w, b.h});
        m["cursor"] = r.cursor;
        m["flags"] = r.mouse_flags;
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
