// A minimal host for the tests of the PC's core: a clock the test moves by hand, a count of
// graphics mode changes, and an optional action at every safe point.
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "pc/pc.h"

namespace coretest {

class clockhost : public pc::host {
public:
    uint64_t now = 0;
    uint64_t step = 0;  // added at every safe point
    int opened = 0, closed = 0;
    std::function<void()> atsafepoint;

    uint64_t micros() override { return now; }
    pc::wallclock wall() override { return {}; }
    void safepoint() override {
        now += step;
        if (atsafepoint) atsafepoint();
    }
    void graphicsmode(bool open) override { ++(open ? opened : closed); }
};

class powered : public ::testing::Test {
protected:
    clockhost host;
    void SetUp() override { pc::poweron(host); }
};

}  // namespace coretest
