/*
 * Loads a 32-bit gauge module and keeps native copies, or mirrors, of its linkage, gauge header,
 * element chain and mouse list, so that the host can walk them like those of a native module. The
 * constructor builds the mirrors and then fills in the module's panel function table. From then on
 * each record exists twice, and calls into the module are bracketed by push(), which writes the
 * host's values to the module's records, and pull(), which fetches what the call left there. The
 * mirrors point at one another and into containers of the object, so those must stay in place once
 * built. Bitmaps are read separately, straight from the image's resource directory.
 */
#include "host/i386_module.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "frame/records32.h"
#include "host/element_kinds.h"
#include "host/error.h"
#include "host/module.h"

namespace host::i386 {

namespace {

namespace r32 = records32;

// Stands in the mirrors for a callback of the module: the host calls the
// module's code through GaugeRecords, never through a mirror's pointer.
template <class R, class... A>
R FSAPI not_here(A...) {
    throw HostError("a 32-bit module's callback was called as native code");
}

// Where each kind keeps, in the 32-bit layout, the fields element_kinds.cpp
// lists: its source variables and each axis's callback, in the same order.
struct Layout {
    ELEMENT_TYPE type;
    std::size_t size;
    // Entry s pairs with sources[s] of the element's kind. The copying loops count by the kind's
    // list and index this one without a check, so a row here must not be shorter.
    std::vector<std::size_t> sources;
    // Indexed by axis in call_update(): for a sprite, axis 2 picks update_0_cb.
    std::vector<std::size_t> callbacks;
    // Offset of the string pointer, set for strings alone. push() dereferences it whenever the
    // kind has a text field, so the two tables must agree on that.
    std::optional<std::size_t> text;
};

// Offsets are taken in the 32-bit records, because pointers there are 4 bytes wide and the native
// offsets can differ.
#define AT(E, f) offsetof(r32::E, f)
const Layout kLayouts[] = {
    {ELEMENT_TYPE_STATIC_IMAGE, sizeof(r32::ELEMENT_STATIC_IMAGE), {}, {}, std::nullopt},
    {ELEMENT_TYPE_NEEDLE, sizeof(r32::ELEMENT_NEEDLE), {AT(ELEMENT_NEEDLE, source_var)}, {AT(ELEMENT_NEEDLE, update_cb)},
     std::nullopt},
    {ELEMENT_TYPE_STRING, sizeof(r32::ELEMENT_STRING),
     {AT(ELEMENT_STRING, source_var[0]), AT(ELEMENT_STRING, source_var[1]), AT(ELEMENT_STRING, source_var[2])},
     {AT(ELEMENT_STRING, update_cb)}, AT(ELEMENT_STRING, string)},
    {ELEMENT_TYPE_SLIDER, sizeof(r32::ELEMENT_SLIDER), {AT(ELEMENT_SLIDER, source_var_x), AT(ELEMENT_SLIDER, source_var_y)},
     {AT(ELEMENT_SLIDER, update_x_cb), AT(ELEMENT_SLIDER, update_y_cb)}, std::nullopt},
    {ELEMENT_TYPE_ICON, sizeof(r32::ELEMENT_ICON), {AT(ELEMENT_ICON, source_var)}, {AT(ELEMENT_ICON, update_cb)},
     std::nullopt},
    {ELEMENT_TYPE_MOVING_IMAGE, sizeof(r32::ELEMENT_MOVING_IMAGE),
     {AT(ELEMENT_MOVING_IMAGE, source_var_x), AT(ELEMENT_MOVING_IMAGE, source_var_y)},
     {AT(ELEMENT_MOVING_IMAGE, update_x_cb), AT(ELEMENT_MOVING_IMAGE, update_y_cb)}, std::nullopt},
    {ELEMENT_TYPE_SPRITE, sizeof(r32::ELEMENT_SPRITE),
     {AT(ELEMENT_SPRITE, source_var_x), AT(ELEMENT_SPRITE, source_var_y), AT(ELEMENT_SPRITE, source_var_0)},
     {AT(ELEMENT_SPRITE, update_x_cb), AT(ELEMENT_SPRITE, update_y_cb), AT(ELEMENT_SPRITE, update_0_cb)}, std::nullopt},
};
#undef AT

// Null for a type without a row. Such an element is mirrored as a header alone, and push() and
// pull() pass over it.
const Layout* layout_of(std::uint32_t type) {
    for (const Layout& l : kLayouts) {
        if (l.type == type) return &l;
    }
    return nullptr;
}

constexpr std::size_t kMaxTable = 4096;  // entries of a nonlinearity, failure or argument list

}  // namespace

// Ties one record in the module's memory to its native mirror. Other mirrors and the chain links
// hold pointers into storage, so it is sized once and must not be resized afterwards.
struct GaugeRecords::Element {
    // The record's address as the module knows it, and the argument its callbacks receive.
    Addr guest = 0;
    const Layout* layout = nullptr;
    const ElementKind* kind = nullptr;
    std::vector<std::uint64_t> storage;  // the mirror, 8-byte aligned
    // Stays 0 for other kinds, which tells the destructor there is nothing to free.
    Addr text = 0;                       // the module-side text buffer of a string
    // Meaningful once storage has been sized for the record; before that there are no bytes behind
    // the reference.
    ELEMENT_HEADER& header() { return *reinterpret_cast<ELEMENT_HEADER*>(storage.data()); }
};

// Loads the image, mirrors its records and connects the panel functions, in that order. Either
// export may be missing: without Linkage no gauge is mirrored, and without ImportTable no
// functions are connected.
GaugeRecords::GaugeRecords(const std::filesystem::path& path, const std::string& name, PANELS* panels)
    : process_(Process::get()), name_(name) {
    image_ = &process_.load(path);
    // The destructor does not run for an object whose constructor throws, so the image is handed
    // back in the catch below.
    try {
        const auto linkage = image_->exports.find("Linkage");
        const auto imports = image_->exports.find("ImportTable");
        if (imports != image_->exports.end()) import_table_ = imports->second;
        if (linkage != image_->exports.end()) {
            auto* l = process_.at<r32::MODULE_LINKAGE>(linkage->second);
            if (l == nullptr) throw HostError(path.string() + ": its Linkage lies outside its memory");
            has_linkage_ = true;
            linkage_.module_id = l->module_id;
            linkage_.flags = l->flags;
            linkage_.priority = l->priority;
            linkage_.version = l->version;
            // A mirror's routine pointer says just whether the module has the routine: not_here
            // when it does, null when it does not.
            linkage_.module_init = l->module_init != 0 ? not_here<void> : nullptr;
            linkage_.module_deinit = l->module_deinit != 0 ? not_here<void> : nullptr;
            gauge_addr_ = l->gauge_header_ptr[0];
            // The gauge header is followed only when the linkage carries the expected id and a
            // nonzero address. Otherwise the linkage fields are still available, but no gauge is
            // attached.
            if (l->module_id == MODULE_LINKAGE_ID && gauge_addr_ != 0) {
                mirror(path);
                linkage_.gauge_header_ptr[0] = &gauge_;
            }
        }
        // The panel functions, before any call into the module's gauge.
        if (panels != nullptr && import_table_ != 0) {
            auto* table = process_.at<r32::IMPORT_TABLE>(import_table_);
            if (table == nullptr) throw HostError(path.string() + ": its ImportTable lies outside its memory");
            // The pointer is written only into an entry with the panels id, so a table that asks
            // for something else is left as it was. The value stored is an address the 32-bit code
            // can use, not the host's own PANELS pointer.
            if (table->panels.id == IMPORT_PANELS_ID) table->panels.ptr = process_.panels_table(panels);
        }
    } catch (...) {
        process_.release(*image_);
        throw;
    }
}

// Frees the text buffers that mirror() allocated, then releases the image. A HostError is caught
// here because an exception leaving a destructor would end the program.
GaugeRecords::~GaugeRecords() {
    try {
        for (auto& e : elements_) {
            if (e->text != 0) process_.free(e->text);
        }
        process_.release(*image_);
    } catch (const HostError& e) {
        // An unload has no one to report to but the user.
        std::fprintf(stderr, "panelhost: unloading %s: %s\n", name_.c_str(), e.what());
    }
}

// Copies the gauge header, the element chain and the mouse list into native records, throwing
// HostError when one lies outside the module's memory. Elements and the linkage point back at
// gauge_, so this object must not be moved afterwards.
void GaugeRecords::mirror(const std::filesystem::path& path) {
    const std::string file = path.string();
    // Hands the pointer back when it is not null, so a lookup can be checked and dereferenced in
    // one expression. The message names the file and the record, as in "its gauge header lies
    // outside its memory".
    const auto need = [&](auto* p, const char* what) {
        if (p == nullptr) throw HostError(file + ": its " + what + " lies outside its memory");
        return p;
    };
    // A zero address becomes a null pointer. The copy lives in strings_, and the mirrors keep its
    // c_str(), so strings_ must not relocate earlier strings as it grows: a short string may hold
    // its characters inside the object itself.
    const auto text = [&](Addr at, const char* what) -> const char* {
        if (at == 0) return nullptr;
        strings_.push_back(process_.read_string(at, 4096, file + ": its " + what));
        return strings_.back().c_str();
    };
    const r32::GAUGEHDR& g = *need(process_.at<r32::GAUGEHDR>(gauge_addr_), "gauge header");
    gauge_.gauge_header_version = g.gauge_header_version;
    gauge_.gauge_name = text(g.gauge_name, "gauge name");
    using Routine = PGAUGE_ROUTINE;
    const auto routine = [](Addr a) -> Routine { return a != 0 ? not_here<void, GAUGEHDR*> : nullptr; };
    gauge_.query_routine = routine(g.query_routine);
    gauge_.install_routine = routine(g.install_routine);
    gauge_.initialize_routine = routine(g.initialize_routine);
    gauge_.update_routine = routine(g.update_routine);
    gauge_.generate_routine = routine(g.generate_routine);
    gauge_.draw_routine = routine(g.draw_routine);
    gauge_.kill_routine = routine(g.kill_routine);
    gauge_.reserved = g.reserved;
    gauge_.size_x_mm = g.size_x_mm;
    gauge_.size_y_mm = g.size_y_mm;
    gauge_.x_adjust = g.x_adjust;
    gauge_.y_adjust = g.y_adjust;
    gauge_.parameters = text(g.parameters, "gauge parameters");
    gauge_.gauge_callback = g.gauge_callback != 0 ? not_here<void, GAUGEHDR*, SINT32, UINT32> : nullptr;
    gauge_.user_data = g.user_data;
    gauge_.flags = g.flags;

    // The element chain, as far as the host walks one. A loop is mirrored
    // as a loop, and an unknown kind as a header alone, so that the host's
    // own checks (module.cpp) refuse them in their own words.
    std::unordered_map<Addr, Element*> seen;
    // Points at the slot that the next mirrored element has to fill: first the head of the list,
    // then the next_element of the element before it.
    ELEMENT_HEADER** link = &gauge_.elements_list;
    // The test is <=, so one element more than kMaxChainLength can be mirrored. With a limit of 3,
    // sizes 0 to 3 pass and four elements are copied, which keeps an overlong chain overlong for
    // whoever counts the mirror.
    for (Addr at = g.elements_list; at != 0 && elements_.size() <= kMaxChainLength;) {
        // In a chain A, B, A the third step finds A again, links B's mirror to A's and stops, so
        // nothing is copied twice.
        if (const auto again = seen.find(at); again != seen.end()) {
            *link = &again->second->header();
            break;
        }
        // Just the header is checked at this point, because the full size is not known until the
        // type has been read.
        const auto& h = *need(process_.at<r32::ELEMENT_HEADER>(at), "element chain");
        auto e = std::make_unique<Element>();
        e->guest = at;
        e->layout = layout_of(h.element_type);
        e->kind = find_element_kind(static_cast<ELEMENT_TYPE>(h.element_type));
        const std::size_t native_size = e->kind != nullptr ? e->kind->record_size : sizeof(ELEMENT_HEADER);
        // Rounds up to whole 8-byte words: a 20-byte record takes (20 + 7) / 8 = 3 words, or 24
        // bytes. The zero fill leaves next_element null on the last element and gives a definite
        // value to fields that are not copied.
        e->storage.assign((native_size + 7) / 8, 0);
        ELEMENT_HEADER& n = e->header();
        n.element_type = static_cast<ELEMENT_TYPE>(h.element_type);
        n.resource_id = h.resource_id;
        n.position = h.position;
        n.ofs = h.ofs;
        n.gauge_header = &gauge_;
        n.image_flags = h.image_flags;
        n.aircraft_special_instrumentation = h.aircraft_special_instrumentation;
        if (h.failure_systems != 0) {
            auto& list = failures_.emplace_back();
            // Entries are read through the native FAILURE_RECORD, so its layout has to be the same
            // on both sides.
            for (Addr f = h.failure_systems;; f += sizeof(FAILURE_RECORD)) {
                const auto& r = *need(process_.at<FAILURE_RECORD>(f), "failure list");
                list.push_back({r.key, r.action});
                // The test comes after the copy, so the closing entry goes into the mirror too:
                // keys 5, 7, 0 give three records.
                if (r.key == 0 || list.size() == kMaxTable) break;
            }
            // Taken after the list is complete, since an earlier push_back could have moved the
            // data.
            n.failure_systems = list.data();
        }
        if (e->kind != nullptr && e->layout != nullptr) {
            // The earlier check covered the header; this one covers the whole record of the kind,
            // which the copying below and later push() and pull() read by offset. The element is
            // not in elements_ yet, hence the + 1 for a number that starts at 1.
            if (!process_.host(at, static_cast<std::uint32_t>(e->layout->size))) {
                throw HostError(file + ": element " + std::to_string(elements_.size() + 1) + " lies outside its memory");
            }
            const std::uint8_t* guest = process_.host(at, static_cast<std::uint32_t>(e->layout->size));
            const auto gv = [&](std::size_t off) -> const r32::MODULE_VAR& {
                return *reinterpret_cast<const r32::MODULE_VAR*>(guest + off);
            };
            const ElementKind& kind = *e->kind;
            // Source s of the kind and source s of the layout are the same variable at two
            // different offsets. The token and the two values are copied, and the variable's other
            // fields stay zero.
            for (std::size_t s = 0; s < kind.sources.size(); ++s) {
                MODULE_VAR& v = field<MODULE_VAR>(n, kind.sources[s]);
                const r32::MODULE_VAR& src = gv(e->layout->sources[s]);
                v.id = src.id;
                v.var_value = src.var_value;
                v.var_old = src.var_old;
            }
            // Copies the fields peculiar to each kind. Callbacks are again marked as present or
            // absent; call_update() takes the real address from the module's record.
            switch (h.element_type) {
                case ELEMENT_TYPE_NEEDLE: {
                    const auto& s = *reinterpret_cast<const r32::ELEMENT_NEEDLE*>(guest);
                    auto& d = reinterpret_cast<ELEMENT_NEEDLE&>(n);
                    d.update_cb = s.update_cb != 0 ? not_here<FLOAT64, PELEMENT_NEEDLE> : nullptr;
                    d.nonlinearity_count = s.nonlinearity_count;
                    d.max_degrees_per_tick = s.max_degrees_per_tick;
                    if (s.nonlinearity_table != 0) {
                        // The count is capped before it is multiplied, so that the byte size fits
                        // the 32-bit argument. A table of 5000 entries has its first 4096 copied
                        // and is then refused by the check below.
                        const std::size_t count = std::min<std::size_t>(s.nonlinearity_count, kMaxTable);
                        const auto* t = process_.host(s.nonlinearity_table,
                                                      static_cast<std::uint32_t>(count * sizeof(NONLINEARITY)));
                        // An empty table needs no memory behind it, so with a count of 0 the test
                        // is given a pointer already known to be good.
                        need(count == 0 ? guest : t, "nonlinearity table");
                        auto& table = tables_.emplace_back(count);
                        if (count != 0) std::memcpy(table.data(), t, count * sizeof(NONLINEARITY));
                        d.nonlinearity_table = table.data();
                        if (s.nonlinearity_count > kMaxTable) {
                            throw HostError(file + ": a needle's nonlinearity table has " +
                                            std::to_string(s.nonlinearity_count) + " entries");
                        }
                    }
                    break;
                }
                case ELEMENT_TYPE_STRING: {
                    const auto& s = *reinterpret_cast<const r32::ELEMENT_STRING*>(guest);
                    auto& d = reinterpret_cast<ELEMENT_STRING&>(n);
                    d.update_cb = s.update_cb != 0 ? not_here<FLOAT64, PELEMENT_STRING> : nullptr;
                    d.max_string_length = s.max_string_length;
                    d.img_size = s.img_size;
                    d.fg_color = s.fg_color;
                    d.bg_color = s.bg_color;
                    d.hilite_color = s.hilite_color;
                    std::memcpy(d.font_face, s.font_face, sizeof d.font_face);
                    d.font_weight = s.font_weight;
                    d.char_set = s.char_set;
                    d.draw_text_flags = s.draw_text_flags;
                    d.font_flags = s.font_flags;
                    // The module needs a buffer at an address it can reach. The string field of
                    // its record is not set here but by push(), before each call.
                    e->text = process_.alloc(STRING_BUFFER_CAPACITY);
                    break;
                }
                case ELEMENT_TYPE_SLIDER: {
                    const auto& s = *reinterpret_cast<const r32::ELEMENT_SLIDER*>(guest);
                    auto& d = reinterpret_cast<ELEMENT_SLIDER&>(n);
                    d.scale_x = s.scale_x;
                    d.scale_y = s.scale_y;
                    d.update_x_cb = s.update_x_cb != 0 ? not_here<FLOAT64, PELEMENT_SLIDER> : nullptr;
                    d.update_y_cb = s.update_y_cb != 0 ? not_here<FLOAT64, PELEMENT_SLIDER> : nullptr;
                    break;
                }
                case ELEMENT_TYPE_ICON: {
                    const auto& s = *reinterpret_cast<const r32::ELEMENT_ICON*>(guest);
                    auto& d = reinterpret_cast<ELEMENT_ICON&>(n);
                    d.update_cb = s.update_cb != 0 ? not_here<FLOAT64, PELEMENT_ICON> : nullptr;
                    d.switch_type = s.switch_type;
                    d.switch_count = s.switch_count;
                    d.scale = s.scale;
                    d.offset = s.offset;
                    break;
                }
                case ELEMENT_TYPE_MOVING_IMAGE: {
                    const auto& s = *reinterpret_cast<const r32::ELEMENT_MOVING_IMAGE*>(guest);
                    auto& d = reinterpret_cast<ELEMENT_MOVING_IMAGE&>(n);
                    d.min_x = s.min_x;
                    d.max_x = s.max_x;
                    d.min_y = s.min_y;
                    d.max_y = s.max_y;
                    d.update_x_cb = s.update_x_cb != 0 ? not_here<FLOAT64, PELEMENT_MOVING_IMAGE> : nullptr;
                    d.update_y_cb = s.update_y_cb != 0 ? not_here<FLOAT64, PELEMENT_MOVING_IMAGE> : nullptr;
                    break;
                }
                case ELEMENT_TYPE_SPRITE: {
                    const auto& s = *reinterpret_cast<const r32::ELEMENT_SPRITE*>(guest);
                    auto& d = reinterpret_cast<ELEMENT_SPRITE&>(n);
                    d.texture_scale_x = s.texture_scale_x;
                    d.texture_scale_y = s.texture_scale_y;
                    d.scale_x = s.scale_x;
                    d.scale_y = s.scale_y;
                    d.scale_0 = s.scale_0;
                    d.update_x_cb = s.update_x_cb != 0 ? not_here<FLOAT64, PELEMENT_SPRITE> : nullptr;
                    d.update_y_cb = s.update_y_cb != 0 ? not_here<FLOAT64, PELEMENT_SPRITE> : nullptr;
                    d.update_0_cb = s.update_0_cb != 0 ? not_here<FLOAT64, PELEMENT_SPRITE> : nullptr;
                    break;
                }
                default: break;
            }
        }
        *link = &n;
        // If no further element follows, this slot keeps the null from the zero fill and ends the
        // chain.
        link = &n.next_element;
        seen.emplace(at, e.get());
        at = h.next_element;
        // Moving the unique_ptr leaves the Element where it is, so the pointers in seen and in the
        // chain remain valid.
        elements_.push_back(std::move(e));
    }

    // The mouse list, up to its end entry or as far as the host looks.
    if (g.mouse_rect != 0) {
        // The end entry is copied before the loop stops, so a reader of the mirror finds the end
        // as in the original list.
        for (Addr at = g.mouse_rect; mouse_.size() < kMaxMouseRects; at += sizeof(r32::MOUSERECT)) {
            const auto& r = *need(process_.at<r32::MOUSERECT>(at), "mouse rectangle list");
            MOUSERECT m;
            m.rect_type = static_cast<MOUSE_RECT_TYPE>(r.rect_type);
            m.relative_box = r.relative_box;
            m.cursor = r.cursor;
            m.help_id = r.help_id;
            m.mouse_flags = r.mouse_flags;
            m.event_id = r.event_id;
            m.mouse_function = r.mouse_function != 0 ? not_here<SINT32, PIXPOINT*, FLAGS32> : nullptr;
            m.tooltip_text = text(r.tooltip_text, "tooltip");
            if (r.arg_list != 0) {
                auto& list = args_.emplace_back();
                for (Addr a = r.arg_list;; a += sizeof(r32::MOUSE_ARG)) {
                    const auto& arg = *need(process_.at<r32::MOUSE_ARG>(a), "mouse argument list");
                    // The value is an address in the module, turned into a host pointer so that
                    // native code can follow it.
                    list.push_back({arg.id, process_.host(arg.value, 1)});
                    if (arg.id == 0 || list.size() == kMaxTable) break;
                }
                m.arg_list = list.data();
            }
            mouse_.push_back(m);
            // Kept at the same index as the mirror in mouse_, whose own mouse_function is a mere
            // marker. call_mouse() relies on the two lists staying in step.
            mouse_functions_.push_back(r.mouse_function);
            if (r.rect_type == MOUSE_RECT_EOL) break;
        }
        // Set once the list has stopped growing, because push_back may move the entries.
        gauge_.mouse_rect = mouse_.data();
    }
}

// Finds the element by the address of its mirror, not by its contents, so a copy of a header is
// not recognised and gives null.
GaugeRecords::Element* GaugeRecords::element_of(const ELEMENT_HEADER& header) {
    for (auto& e : elements_) {
        if (&e->header() == &header) return e.get();
    }
    return nullptr;
}

// The host's side of the fields a call may read or change, to the module's records.
void GaugeRecords::push() {
    for (auto& e : elements_) {
        // Elements mirrored as a header alone have no known offsets to write to.
        if (e->kind == nullptr || e->layout == nullptr) continue;
        // mirror() has checked this same range, so the pointer is used directly.
        std::uint8_t* guest = process_.host(e->guest, static_cast<std::uint32_t>(e->layout->size));
        ELEMENT_HEADER& n = e->header();
        reinterpret_cast<r32::ELEMENT_HEADER*>(guest)->image_flags = n.image_flags;
        // The values go to the module but the token does not: id is the module's to set, and
        // pull() fetches it.
        for (std::size_t s = 0; s < e->kind->sources.size(); ++s) {
            const MODULE_VAR& v = field<MODULE_VAR>(n, e->kind->sources[s]);
            auto& g = *reinterpret_cast<r32::MODULE_VAR*>(guest + e->layout->sources[s]);
            g.var_value = v.var_value;
            g.var_old = v.var_old;
        }
        if (e->kind->text) {
            char* host_text = field<char*>(n, *e->kind->text);
            std::uint32_t& g = *reinterpret_cast<std::uint32_t*>(guest + *e->layout->text);
            // The whole buffer is copied, not just the text, so the host's buffer must hold
            // STRING_BUFFER_CAPACITY bytes. While the host has attached none, the module sees a
            // null string.
            if (host_text != nullptr) {
                std::memcpy(process_.host(e->text, STRING_BUFFER_CAPACITY), host_text, STRING_BUFFER_CAPACITY);
                g = e->text;
            } else {
                g = 0;
            }
        }
    }
}

// What the call left in the module's records, back to the host's side.
void GaugeRecords::pull() {
    // Image flags, source variables and text come back. A change the module makes to any other
    // field, such as a chain link or a scale, does not reach the mirror.
    for (auto& e : elements_) {
        if (e->kind == nullptr || e->layout == nullptr) continue;
        const std::uint8_t* guest = process_.host(e->guest, static_cast<std::uint32_t>(e->layout->size));
        ELEMENT_HEADER& n = e->header();
        n.image_flags = reinterpret_cast<const r32::ELEMENT_HEADER*>(guest)->image_flags;
        for (std::size_t s = 0; s < e->kind->sources.size(); ++s) {
            MODULE_VAR& v = field<MODULE_VAR>(n, e->kind->sources[s]);
            const auto& g = *reinterpret_cast<const r32::MODULE_VAR*>(guest + e->layout->sources[s]);
            // The token is read back along with the values, so a token the module fills in during
            // a call becomes visible to the host.
            v.id = g.id;
            v.var_value = g.var_value;
            v.var_old = g.var_old;
        }
        if (e->kind->text) {
            char* host_text = field<char*>(n, *e->kind->text);
            if (host_text != nullptr) {
                // Read from the buffer allocated for this element, whatever the module's string
                // pointer holds by now.
                std::memcpy(host_text, process_.host(e->text, STRING_BUFFER_CAPACITY), STRING_BUFFER_CAPACITY);
            }
        }
    }
}

// Sends one service to the gauge callback, which must exist. The address is read from the module's
// header at the time of the call, so a callback the module has replaced is the one that runs. If
// the call throws, pull() is skipped and the mirrors keep their earlier values.
void GaugeRecords::call_gauge(SINT32 service_id, UINT32 extra) {
    const auto& g = *process_.at<r32::GAUGEHDR>(gauge_addr_);
    push();
    // The arguments in declaration order: the gauge header at its module address, the service id
    // and the extra value.
    const std::uint32_t args[3] = {gauge_addr_, static_cast<std::uint32_t>(service_id), extra};
    const std::string doing = "the gauge callback (service " + std::to_string(service_id) + ")";
    process_.call(g.gauge_callback, args, Convention::Stdcall, name_, doing.c_str());
    pull();
}

// Runs one axis callback and returns its result, or nothing when the element is not from this
// module, has no layout, has no such axis or has no callback set there. For a slider, axis 1 runs
// update_y_cb.
std::optional<double> GaugeRecords::call_update(ELEMENT_HEADER& element, const ElementKind& kind, std::size_t axis) {
    Element* e = element_of(element);
    if (e == nullptr || e->layout == nullptr || axis >= e->layout->callbacks.size()) return std::nullopt;
    // The mirror holds a placeholder, so the address comes from the module's record at this axis's
    // offset.
    const Addr fn = *reinterpret_cast<const std::uint32_t*>(
        process_.host(e->guest + static_cast<Addr>(e->layout->callbacks[axis]), 4));
    if (fn == 0) return std::nullopt;
    // Comes after the checks, so an axis without a callback costs no copying.
    push();
    const std::uint32_t args[1] = {e->guest};
    // The position serves the description alone, which counts from 1: "callback of element 3" is
    // index 2.
    const std::size_t index = static_cast<std::size_t>(std::distance(
        elements_.begin(), std::find_if(elements_.begin(), elements_.end(), [&](const auto& x) { return x.get() == e; })));
    const std::string doing = std::string("the ") + kind.axes[axis].name + " callback of element " +
                              std::to_string(index + 1) + " (" + kind.name + ")";
    const double value = process_.call_double(fn, args, name_, doing.c_str());
    // Done before returning, so that flags and text the callback wrote are in the mirror when the
    // caller looks.
    pull();
    return value;
}

// Calls the area's mouse function, if it has one. The area is identified by its position in
// mouse_, so rect must be an entry of that list and not a copy: the third entry gives index 2 and
// is reported as area 3.
void GaugeRecords::call_mouse(const MOUSERECT& rect, PIXPOINT relative, FLAGS32 flags) {
    const std::size_t index = static_cast<std::size_t>(&rect - mouse_.data());
    if (index >= mouse_functions_.size() || mouse_functions_[index] == 0) return;
    // The point lives in the process for the call, as the simulator's would.
    const Addr point = process_.alloc(sizeof(PIXPOINT));
    std::memcpy(process_.host(point, sizeof(PIXPOINT)), &relative, sizeof relative);
    const std::uint32_t args[2] = {point, flags};
    const std::string doing = "the mouse callback of area " + std::to_string(index + 1);
    push();
    // The point has to be freed on both ways out. After a failure the mirrors are not refreshed.
    try {
        process_.call(mouse_functions_[index], args, Convention::Stdcall, name_, doing.c_str());
    } catch (...) {
        process_.free(point);
        throw;
    }
    process_.free(point);
    pull();
}

// Walks the three levels of the resource directory (type, id, language) and decodes the first
// language of each numbered bitmap. The result is sorted by id, and is empty when the image has no
// resources.
std::vector<Bitmap> GaugeRecords::bitmaps() {
    std::vector<Bitmap> out;
    if (image_->resource_rva == 0) return out;
    const Addr root = image_->base + image_->resource_rva;
    const std::string file = image_->path.string();
    // Reads one value, requiring it to lie both in the process's memory and inside the resource
    // section, so a bad offset ends in an error. The copy avoids any demand on alignment.
    const auto u32 = [&](Addr at) {
        const std::uint8_t* p = process_.host(at, 4);
        if (p == nullptr || at < root || at + 4 > root + image_->resource_size) {
            throw HostError(file + ": its resource directory is damaged");
        }
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    };
    // A directory's entries: (id or name, offset of a subdirectory or data).
    const auto entries = [&](Addr dir) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> list;
        // Two 16-bit counts share this word: named entries in the low half, numbered ones in the
        // high half. 0x00030001 means 1 + 3 = 4 entries.
        const std::uint32_t counts = u32(dir + 12);
        const std::uint32_t n = (counts & 0xFFFF) + (counts >> 16);
        // The entries follow a 16-byte header and take 8 bytes each, so entry 2 is read at dir +
        // 32 and dir + 36.
        for (std::uint32_t k = 0; k < n && k < 65536; ++k) list.emplace_back(u32(dir + 16 + 8 * k), u32(dir + 20 + 8 * k));
        return list;
    };
    for (const auto& [type, type_dir] : entries(root)) {
        // The high bit of an offset marks a subdirectory and the rest counts from the root:
        // 0x80000030 leads to root + 0x30.
        if (type != 2 || (type_dir & 0x80000000u) == 0) continue;  // RT_BITMAP
        for (const auto& [id, id_dir] : entries(root + (type_dir & 0x7FFFFFFF))) {
            if ((id & 0x80000000u) != 0 || (id_dir & 0x80000000u) == 0) continue;  // named: not ours
            const auto languages = entries(root + (id_dir & 0x7FFFFFFF));
            // At the language level the entry must be a leaf, with the high bit clear; anything
            // else is passed over.
            if (languages.empty() || (languages.front().second & 0x80000000u) != 0) continue;
            const Addr data = root + languages.front().second;
            // Unlike the directory offsets, this address is relative to the image base, not to the
            // resource root.
            const Addr rva = u32(data), size = u32(data + 4);
            const std::uint8_t* dib = process_.host(image_->base + rva, size);
            if (dib == nullptr) throw HostError(file + ": bitmap " + std::to_string(id) + " lies outside its memory");
            Bitmap bmp = decode_dib({dib, size});
            bmp.id = id;
            out.push_back(std::move(bmp));
        }
    }
    // Puts the bitmaps in id order whatever order the directory lists them in.
    std::sort(out.begin(), out.end(), [](const Bitmap& a, const Bitmap& b) { return a.id < b.id; });
    return out;
}

}  // namespace host::i386
