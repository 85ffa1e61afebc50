// Pictures of whole panels.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <vector>

#include "host/host.h"
#include "host/panel_config.h"
#include "host/render/renderer.h"

namespace host::render {

// The side of the placeholder for a gauge that is not drawn when its line
// gives no size.
inline constexpr int kPlaceholderSize = 160;

// Where each gauge line of a panel lies in the panel's picture.
struct Placement {
    std::size_t window;       // index in Panel::windows
    const PanelGauge* entry;  // its line
    Gauge* gauge;             // null: not drawn, a placeholder in its place
    Size size;                // the gauge's own size; a placeholder's as shown
    int x, y;                 // its top left in the panel's picture (windows stacked)
    double scale_x, scale_y;  // how much larger it is shown than its own size
    int shown_width() const;   // its size as shown, at least 0
    int shown_height() const;
};

struct PanelLayout {
    std::vector<Placement> placements;  // in drawing order
    struct Window {
        int top, width, height;
    };
    std::vector<Window> windows;  // in the picture, one below the other
    int width = 1, height = 1;    // of the whole picture
};

// Lays out the panel's windows, one below the other, from the gauges live in
// the host: a gauge's k-th line in the panel is its instance k. Missing
// gauges are reported to `notices`, a line each. Throws HostError when the
// picture would be larger than the renderer draws, or a window's bitmap is
// missing or unreadable (`backgrounds`, when given, receives the decoded
// window bitmaps, null where a window has none; the caller owns them).
PanelLayout layout_panel(Renderer& renderer, Host& host, const Panel& panel, std::ostream& notices,
                         std::vector<cairo_surface_t*>* backgrounds = nullptr);

// A point of the panel's picture inside a live gauge.
struct PanelHit {
    std::size_t placement;  // index in PanelLayout::placements
    Gauge* gauge;
    PIXPOINT at;  // in the gauge's own pixels
};

// The live gauge drawn on top at panel pixel (x, y), and the point of it
// there, or nothing where no live gauge is. A gauge shown scaled takes the
// point back to its own pixels; a gauge's overhang takes no mouse.
std::optional<PanelHit> gauge_at(const PanelLayout& layout, int x, int y);

// A panel drawn again and again, as a live view draws it: it keeps its
// picture, and each paint redraws only what changed since the last. A gauge
// whose element states are the same as when it was last drawn, with the
// same lighting, is not drawn again; where a changed gauge lies, the
// window's ground (composed once) and every gauge reaching there are drawn
// again in order, so the picture is the same, byte for byte, as draw_panel's
// for the same states. The panel's lines are matched with modules once; the
// layout is made again only when the set of live gauges changes (or, in a
// window without a size, when what its gauges reach does).
class PanelPainter {
public:
    // `panel` must outlive the painter. Throws HostError when a window's
    // bitmap is missing or unreadable.
    PanelPainter(Renderer& renderer, Host& host, const Panel& panel);
    ~PanelPainter();
    PanelPainter(const PanelPainter&) = delete;
    PanelPainter& operator=(const PanelPainter&) = delete;

    // Brings the picture up to the live gauges' states and returns the
    // rectangles of the panel's picture drawn again (within the windows,
    // not overlapping): the whole picture's windows the first time, after a
    // new layout or a change of lighting; none when nothing changed. Missing
    // gauges are reported to `notices` when a layout is made. Throws
    // HostError when the picture would be larger than the renderer draws.
    const std::vector<Bounds>& paint(const Options& options, std::ostream& notices);

    // The picture, owned by the painter; valid until the next paint.
    cairo_surface_t* picture() const { return surface_; }
    const PanelLayout& layout() const { return layout_; }
    // How many gauges (and placeholders) the last paint drew something of,
    // and how many of them had changed.
    std::size_t drawn() const { return drawn_; }
    std::size_t changed() const { return changed_gauges_; }
    // How many elements the ground holds drawn (baked), as the last paint
    // left it.
    std::size_t baked() const { return baked_; }

private:
    // A placement as last drawn: by element, its state, where it reached
    // (in the panel's picture, within the window) and whether it is drawn
    // whole; a placeholder is one such element.
    // An element that must be drawn whole to come out the same (a needle, a
    // readout, a plate shown scaled), when only part of it is to be drawn
    // again, is drawn whole once into a picture of itself placed in the
    // panel's pixels, kept until its state or the lighting changes, and
    // copied back in part.
    struct SurfaceFree {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };
    using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;
    struct Drawn {
        std::vector<ElementState> states;
        std::vector<Bounds> reach;
        std::vector<char> whole;        // a placeholder: drawn whole, what is around it with it
        std::vector<char> kept;         // drawn whole, or from its picture where cut
        std::vector<Surface> pictures;  // of the kept elements, made when first cut
        // An element that has not changed for a while, drawn on whole pixels
        // and lying over nothing but such elements, is baked: drawn once
        // into the ground, not drawn again while it stays so. `quiet`
        // counts the paints since its state last changed; it is baked after
        // `patience` of them, which doubles each time it is taken out again.
        std::vector<char> baked;
        std::vector<std::uint16_t> quiet, patience;
        bool valid = false;
        // A gauge shown scaled is drawn at its own size into `own` (its
        // pixels from `own_box`, in gauge pixels), then put into the panel
        // scaled as one element that reaches where its picture does: drawn
        // unscaled, every bitmap stays on whole pixels and Cairo's fast
        // paths draw it, and the scaling is one pass over its pixels.
        bool composed = false;
        bool own_stale = true;  // its states or the lighting changed since `own` was drawn
        Bounds own_box;
        Surface own;
        // Its first `own_ground_count` elements, quiet a while, drawn alone
        // in a picture like `own`: where each new `own` starts.
        Surface own_ground;
        std::size_t own_ground_count = 0;
    };
    bool live_set_changed();
    // Decides which elements are baked now; when that changed, composes
    // `baked_ground_` again: the ground with them drawn on it.
    void bake(const Options& options);
    void make_layout(std::ostream& notices);
    void compose_ground(const Options& options);
    cairo_matrix_t to_panel(const Placement& p) const;
    // Draws element `e` of placement `p` where the context's clip lets it
    // (the context's matrix placing the gauge).
    void draw_kept(const Placement& p, Drawn& d, std::size_t e, const Options& options, const Bounds& group);
    // For a composed placement: where its picture reaches in the panel,
    // bringing `own` up to the gauge's states first; and drawing it, the
    // context's matrix placing the gauge.
    Bounds composed_reach(const Placement& p, Drawn& d, const Bounds& window);
    void draw_own(const Placement& p, Drawn& d, const Options& options);
    void compose(cairo_t* cr, const Placement& p, Drawn& d, const Options& options);

    Renderer& renderer_;
    Host& host_;
    const Panel& panel_;
    std::vector<std::optional<std::string>> modules_;  // by line, in panel order
    std::vector<int> instances_;                       // the instance each line shows
    std::vector<cairo_surface_t*> backgrounds_;        // by window; null without a bitmap
    bool sizeless_ = false;                            // a window takes its size from its gauges
    PanelLayout layout_;
    std::vector<Drawn> drawn_states_;  // by placement
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    cairo_surface_t* ground_ = nullptr;  // the windows' colour and bitmaps, lit as last painted
    cairo_surface_t* baked_ground_ = nullptr;  // the ground and the baked elements, copied back where drawn again
    std::optional<Options> painted_;     // the lighting of the picture; none before the first paint
    std::vector<Bounds> changed_;
    std::size_t drawn_ = 0;
    std::size_t changed_gauges_ = 0;
    std::size_t baked_ = 0;
};

// Draws the panel's windows, one below the other, from the gauges live in
// the host: a gauge's k-th line in the panel is its instance k. Under the
// gauges, a window's background colour and its bitmap (file=). A gauge that
// is not live is drawn as a dim placeholder labelled with its name, of the
// size its line gives (kPlaceholderSize square without one), with a one-line
// notice. Throws HostError when a window's bitmap is missing or unreadable.
cairo_surface_t* draw_panel(Renderer& renderer, Host& host, const Panel& panel, const Options& options,
                            std::ostream& notices);

}  // namespace host::render
