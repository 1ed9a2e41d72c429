// The history's picture: cairo draws it into a PNG or SVG stream, pango sets its labels in a
// CJK font that fontconfig finds. Two panels share one axis of runs in order, labelled with
// the dates of the runs under its ticks.
#include "textimport/plot.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "codec/utf8.h"
#include "i18n/i18n.h"

// Fontconfig loses a little of its configuration as it parses it, once a process; under
// LeakSanitizer that is fontconfig's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace history {
namespace {

constexpr double WIDTH = 1200, HEIGHT = 760;
constexpr double LEFT = 92, RIGHT = 36, TOP = 108, BOTTOM = 78, PANEL_GAP = 34;
constexpr double INSET = 10;  // between a panel's edge and its outermost marks
constexpr size_t CROWDED = 1500, CROWDED_PATH = 256;

// The labels, Chinese as the game's figures are.
constexpr const char* TITLE = "Velmorin 速度与正确率";
constexpr const char* SPEED_AXIS = "速度 (字/分)";
constexpr const char* ACCURACY_AXIS = "正确率 (%)";
constexpr const char* RUNS_AXIS = "测试的先后与日期";
constexpr const char* SHORT_RUNS = "一次测试";
constexpr const char* LONG_RUNS = "十分钟及以上";
constexpr const char* AVERAGE = "移动平均 (%zu 次)";
constexpr const char* SUBTITLE = "%s · %zu 次测试，其中 %zu 次十分钟及以上 · %s 至 %s";
// Characters the labels need, to tell a font that has them.
constexpr const char* SAMPLE = "速度与正确率测试的先后日期一十分钟及以上移动平均次其中全部文章字至第";

struct rgb {
    double r, g, b;
};
constexpr rgb colour(uint32_t v) { return {(v >> 16 & 255) / 255.0, (v >> 8 & 255) / 255.0, (v & 255) / 255.0}; }
constexpr rgb INK = colour(0x222831), MUTED = colour(0x5C6370), GRID = colour(0xE3E6EA), PANEL = colour(0xFAFBFC),
              FRAME = colour(0xB8BEC6), LINE = colour(0x1B2A3A), SHORT = colour(MARK_SHORT), LONG = colour(MARK_LONG);

void set(cairo_t* cr, rgb c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// A CJK family through fontconfig: the first of the system's preferred sans-serif fonts for
// simplified Chinese that holds every character the labels use.
std::string cjkfamily() {
    FcInit();
    std::u32string needed;
    for (std::string_view s = SAMPLE; !s.empty();) {
        const codec::utf8char c = codec::decodeutf8(s);
        needed += c.codepoint.value_or(U' ');
        s.remove_prefix(c.length);
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    std::string family;
    for (int i = 0; fonts && i < fonts->nfont && family.empty(); ++i) {
        FcCharSet* charset = nullptr;
        FcChar8* name = nullptr;
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
            FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch)
            continue;
        if (std::all_of(needed.begin(), needed.end(), [&](char32_t c) { return FcCharSetHasChar(charset, c); }))
            family = reinterpret_cast<const char*>(name);
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcPatternDestroy(pattern);
    return family;
}

// Labels through a font map of its own, so that the fonts it loaded go with it: pango's
// default map keeps them for the life of the process.
class writer {
public:
    writer(cairo_t* cr, std::string family)
        : cr_(cr), family_(std::move(family)), fonts_(pango_cairo_font_map_new()),
          context_(pango_font_map_create_context(fonts_)) {}
    ~writer() {
        g_object_unref(context_);
        g_object_unref(fonts_);
    }
    writer(const writer&) = delete;
    writer& operator=(const writer&) = delete;

    double width(const std::string& s, double size) {
        PangoLayout* layout = makelayout();
        PangoFontDescription* font = pango_font_description_from_string(family_.c_str());
        pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, s.c_str(), int(s.size()));
        int w, h;
        pango_layout_get_size(layout, &w, &h);
        pango_font_description_free(font);
        g_object_unref(layout);
        return double(w) / PANGO_SCALE;
    }

    // Sets the text at (x, y): `ax` and `ay` say which point of its box that is (0 left or
    // top, 0.5 middle, 1 right or bottom). The width of the text comes back.
    double text(const std::string& s, double x, double y, double size, rgb c, double ax = 0, double ay = 0,
                bool bold = false, double angle = 0) {
        PangoLayout* layout = makelayout();
        PangoFontDescription* font = pango_font_description_from_string(family_.c_str());
        pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
        if (bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, s.c_str(), int(s.size()));
        int w, h;
        pango_layout_get_size(layout, &w, &h);
        const double width = double(w) / PANGO_SCALE, height = double(h) / PANGO_SCALE;
        cairo_save(cr_);
        cairo_translate(cr_, x, y);
        cairo_rotate(cr_, angle);
        cairo_move_to(cr_, -ax * width, -ay * height);
        set(cr_, c);
        pango_cairo_show_layout(cr_, layout);
        cairo_restore(cr_);
        pango_font_description_free(font);
        g_object_unref(layout);
        return width;
    }

private:
    PangoLayout* makelayout() {
        pango_cairo_update_context(cr_, context_);
        return pango_layout_new(context_);
    }

    cairo_t* cr_;
    std::string family_;
    PangoFontMap* fonts_;
    PangoContext* context_;
};

// A step of 1, 2 or 5 times a power of ten that cuts `range` into about `parts`.
double nicestep(double range, double parts) {
    const double raw = std::max(range / parts, 1e-9);
    const double power = std::pow(10, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * power) return m * power;
    return 10 * power;
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

void circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
}
void diamond(cairo_t* cr, double x, double y, double r) {
    cairo_move_to(cr, x, y - r);
    cairo_line_to(cr, x + r, y);
    cairo_line_to(cr, x, y + r);
    cairo_line_to(cr, x - r, y);
    cairo_close_path(cr);
}

// One mark: a circle for a run, a diamond for a long one; in a crowded picture a square,
// which no eye tells from a circle at its size and which takes a quarter of the SVG.
void shape(cairo_t* cr, bool long_, double x, double y, double r, bool crowded) {
    if (long_) {
        diamond(cr, x, y, r * 1.35);
    } else if (crowded) {
        cairo_rectangle(cr, x - r, y - r, 2 * r, 2 * r);
    } else {
        circle(cr, x, y, r);
    }
}

// Filled, with a white rim that keeps neighbours apart, or see-through where they crowd.
void paint(cairo_t* cr, bool long_, bool crowded) {
    if (crowded) {
        set(cr, long_ ? LONG : SHORT, 0.35);
        cairo_fill(cr);
        return;
    }
    set(cr, long_ ? LONG : SHORT);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

struct panel {
    double top, bottom;  // in the picture
    double low, high;    // the values at its inset edges
    double step;         // between grid lines
    double y(double v) const { return bottom - INSET - (v - low) / (high - low) * (bottom - top - 2 * INSET); }
};

// The speed panel from 0 up; the accuracy panel down from 100 to a little under the lowest.
panel speedpanel(double top, double bottom, double highest) {
    const double step = nicestep(std::max(highest, 10.0), 6);
    return {top, bottom, 0, std::max(step, std::ceil(highest / step) * step), step};
}
panel accuracypanel(double top, double bottom, double lowest) {
    const double step = nicestep(std::max(100 - lowest, 5.0), 4);
    return {top, bottom, std::max(0.0, std::floor((lowest - step / 2) / step) * step), 100, step};
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::optional<picture> picturekind(std::string_view path) {
    if (path.size() < 4) return std::nullopt;
    std::string extension(path.substr(path.size() - 4));
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) { return char(std::tolower(uint8_t(c))); });
    if (extension == ".png") return picture::png;
    if (extension == ".svg") return picture::svg;
    return std::nullopt;
}

drawing plot(const std::vector<const run*>& runs, picture kind, std::string_view subject) {
    drawing out;
    if (runs.empty()) {
        out.error = _("no runs to draw");
        return out;
    }
    std::string family = cjkfamily();
    if (family.empty()) {
        out.warning = _("no font with Chinese characters found through fontconfig (fonts-wqy-microhei has them): "
                        "the labels may show as boxes");
        family = "sans-serif";
    }

    cairo_surface_t* surface = kind == picture::svg
                                   ? cairo_svg_surface_create_for_stream(append, &out.bytes, WIDTH, HEIGHT)
                                   : cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(WIDTH), int(HEIGHT));
    cairo_t* cr = cairo_create(surface);
    writer w(cr, family);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    const size_t n = runs.size();
    size_t longruns = 0;
    double fastest = 0, lowest = 100;
    for (const run* r : runs) {
        longruns += r->seconds >= LONG_RUN;
        fastest = std::max(fastest, double(r->speed));
        lowest = std::min(lowest, double(r->accuracy));
    }
    const size_t window = averagewindow(n);

    // The title, what is drawn, and the legend at the right of the same band.
    const bool crowded = n > CROWDED;
    const double radius = n <= 300 ? 4.2 : n <= 1500 ? 3 : 1.5;

    // The title, what is drawn, and the legend at the right of the same band.
    w.text(TITLE, LEFT, 22, 24, INK, 0, 0, true);
    char subtitle[512];
    std::snprintf(subtitle, sizeof subtitle, SUBTITLE, std::string(subject).c_str(), n, longruns,
                  runs.front()->start.substr(0, 10).c_str(), runs.back()->start.substr(0, 10).c_str());
    w.text(subtitle, LEFT, 58, 14, MUTED);
    {
        char average[64];
        std::snprintf(average, sizeof average, AVERAGE, window);
        double x = WIDTH - RIGHT;
        const double y = 84;
        x -= w.text(average, x, y, 13, INK, 1, 0.5);
        cairo_move_to(cr, x - 30, y);
        cairo_line_to(cr, x - 8, y);
        set(cr, LINE);
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
        x -= 52;
        x -= w.text(LONG_RUNS, x, y, 13, INK, 1, 0.5);
        shape(cr, true, x - 14, y, 4.5, crowded);
        paint(cr, true, false);
        x -= 40;
        x -= w.text(SHORT_RUNS, x, y, 13, INK, 1, 0.5);
        shape(cr, false, x - 14, y, crowded ? 3.5 : 4.5, crowded);
        paint(cr, false, false);
    }

    const double plotleft = LEFT, plotright = WIDTH - RIGHT;
    const double middle = TOP + (HEIGHT - TOP - BOTTOM - PANEL_GAP) * 0.56;
    const panel speed = speedpanel(TOP, middle, fastest);
    const panel accuracy = accuracypanel(middle + PANEL_GAP, HEIGHT - BOTTOM, lowest);
    const double span = plotright - plotleft - 2 * INSET;
    const auto x = [&](size_t i) { return n == 1 ? (plotleft + plotright) / 2 : plotleft + INSET + span * double(i) / double(n - 1); };

    // The ticks of the runs' axis: the first run and every so many, far enough apart to read.
    const size_t step = size_t(std::max(1.0, nicestep(double(n), std::min(10.0, span / 110))));
    std::vector<size_t> ticks{0};
    for (size_t run = step; run <= n; run += step)
        if (double(run - 1) >= 0.75 * double(step)) ticks.push_back(run - 1);
    const bool oneyear = runs.front()->start.substr(0, 4) == runs.back()->start.substr(0, 4);

    for (const panel* p : {&speed, &accuracy}) {
        cairo_rectangle(cr, plotleft, p->top, plotright - plotleft, p->bottom - p->top);
        set(cr, PANEL);
        cairo_fill(cr);
        cairo_set_line_width(cr, 1);
        set(cr, GRID);
        for (double v = p->low; v <= p->high + 1e-9; v += p->step) {
            const double y = std::round(p->y(v)) + 0.5;
            cairo_move_to(cr, plotleft, y);
            cairo_line_to(cr, plotright, y);
            w.text(number(v), plotleft - 8, y, 12, MUTED, 1, 0.5);
            set(cr, GRID);
        }
        for (const size_t t : ticks) {
            const double tx = std::round(x(t)) + 0.5;
            cairo_move_to(cr, tx, p->top);
            cairo_line_to(cr, tx, p->bottom);
        }
        cairo_stroke(cr);
        cairo_rectangle(cr, plotleft + 0.5, p->top + 0.5, plotright - plotleft - 1, p->bottom - p->top - 1);
        set(cr, FRAME);
        cairo_stroke(cr);
    }
    w.text(SPEED_AXIS, 26, (speed.top + speed.bottom) / 2, 14, INK, 0.5, 0.5, false, -M_PI / 2);
    w.text(ACCURACY_AXIS, 26, (accuracy.top + accuracy.bottom) / 2, 14, INK, 0.5, 0.5, false, -M_PI / 2);
    for (const size_t t : ticks) {
        const double tx = x(t);
        const std::string date = runs[t]->start.substr(oneyear ? 5 : 0, oneyear ? 5 : 10);
        // Centred under its tick, but within the picture.
        const auto under = [&](const std::string& label, double y, double size) {
            const double half = w.width(label, size) / 2;
            w.text(label, std::clamp(tx, half + 4, WIDTH - half - 4), y, size, MUTED, 0.5, 0);
        };
        under(date, accuracy.bottom + 8, 12);
        under("第 " + std::to_string(t + 1) + " 次", speed.bottom + 6, 11);
    }
    w.text(RUNS_AXIS, (plotleft + plotright) / 2, HEIGHT - 26, 14, INK, 0.5, 0.5);

    // Each panel: the moving average under the marks, so that every mark shows whole; over
    // them where they crowd, since they would hide it.
    using figure = double (*)(const run*);
    const std::pair<const panel*, figure> panels[] = {{&speed, [](const run* r) { return double(r->speed); }},
                                                      {&accuracy, [](const run* r) { return double(r->accuracy); }}};
    for (const auto& shown : panels) {
        const panel* p = shown.first;
        const figure value = shown.second;
        cairo_save(cr);
        cairo_rectangle(cr, plotleft, p->top, plotright - plotleft, p->bottom - p->top);
        cairo_clip(cr);
        // The average's line has a point a run, or two a pixel where the runs are more: a
        // line of a hundred thousand points is slow to stroke and looks no different.
        const size_t every = std::max<size_t>(1, size_t(double(n) / (2 * span)));
        const auto average = [&] {
            double sum = 0;
            for (size_t i = 0; i < n; ++i) {
                sum += value(runs[i]);
                if (i >= window) sum -= value(runs[i - window]);
                if (i % every != 0 && i + 1 != n) continue;
                const double mean = sum / double(std::min(i + 1, window));
                if (i == 0) {
                    cairo_move_to(cr, x(i), p->y(mean));
                } else {
                    cairo_line_to(cr, x(i), p->y(mean));
                }
            }
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            if (crowded) {
                cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
                cairo_set_line_width(cr, 4.5);
                cairo_stroke_preserve(cr);
            }
            cairo_set_line_width(cr, crowded ? 1.8 : 2.2);
            set(cr, LINE, crowded ? 1 : 0.75);
            cairo_stroke(cr);
        };
        if (!crowded) average();
        // Crowded marks go a few hundred to a path: one path each would make the SVG huge, one
        // path of them all is slow for cairo to fill.
        for (const bool long_ : {false, true}) {
            size_t inpath = 0;
            for (size_t i = 0; i < n; ++i) {
                if ((runs[i]->seconds >= LONG_RUN) != long_) continue;
                shape(cr, long_, x(i), p->y(value(runs[i])), radius, crowded);
                if (!crowded || ++inpath == CROWDED_PATH) paint(cr, long_, crowded), inpath = 0;
            }
            if (inpath > 0) paint(cr, long_, true);
        }
        if (crowded) average();
        cairo_restore(cr);
    }

    cairo_destroy(cr);
    if (kind == picture::png) cairo_surface_write_to_png_stream(surface, append, &out.bytes);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        out.bytes.clear();
        out.error = cairo_status_to_string(status);
    }
    return out;
}

}  // namespace history
