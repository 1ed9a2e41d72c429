// The history drawn as a picture: speed and accuracy over the runs, with cairo into PNG or SVG.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "textimport/history.h"

namespace history {

enum class picture { png, svg };
// By the file's extension, in any case; none for another.
std::optional<picture> picturekind(std::string_view path);

struct drawing {
    std::string bytes;    // the file, when drawn
    std::string error;    // why nothing was drawn
    std::string warning;  // drawn, but with something to say (no Chinese font found)
};

// The runs (oldest first, at least one): a point a run, runs of ten minutes and more marked
// apart, a moving average, in two panels over one axis of runs labelled with their dates.
// `subject` names what is drawn, a text or all of them, in the subtitle.
drawing plot(const std::vector<const run*>& runs, picture kind, std::string_view subject);

// The colours of the marks, 0xRRGGBB, for whoever reads the picture back.
constexpr uint32_t MARK_SHORT = 0x2F6FB5, MARK_LONG = 0xE8710A;

}  // namespace history
