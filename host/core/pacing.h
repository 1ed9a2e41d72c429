// Pacing that every host shares: when input goes into the PC, when a frame is shown, and when
// the host may sleep because the program is only waiting. The host gives a clock, a way to
// wait, a way to take its pending input and a way to present; all the rules live here.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "host/core/translator.h"
#include "pc/pc.h"

namespace host {

// What a host gives the pacing core.
class pacedhost {
public:
    virtual ~pacedhost() = default;
    virtual uint64_t now() = 0;  // host time in microseconds, the PC's clock (pc::host::micros)
    // Returns at host time `wake`, or earlier when input arrives. Input taken while waiting
    // goes to the core (key(), mouse()) before it returns.
    virtual void waituntil(uint64_t wake) = 0;
    // Takes the host's pending input into the core; called at most every PUMP_MICROS while
    // the program is busy.
    virtual void takeinput() = 0;
    // Shows the PC's screen and pointer as they are now.
    virtual void present() = 0;
};

class pacing {
public:
    static constexpr uint64_t PUMP_MICROS = 250;
    static constexpr int UNREAD_ROUNDS = 3;  // polls without a mouse read: it does not read here

    explicit pacing(pacedhost& host) : host_(host) {}

    // A new screen to show (a window opened): input queues emptied, a frame presented at once.
    void reset(uint64_t framegap);
    // Input from the host's events, in their order.
    void key(const keyentry& entry, uint64_t received);
    void mouse(int x, int y, uint16_t buttons, bool motion);  // motion: a move, may merge
    void wantframe();  // present at the next safe point, changed or not (exposed, resized)

    // At every safe point of the PC: hands input over, presents when a frame is due, and
    // waits when the program is waiting.
    void safepoint();

    uint64_t presents() const { return presents_; }
    uint64_t sleeps() const { return sleeps_; }
    bool inputwaiting() const { return !keys_.empty() || !mice_.empty(); }

    // For the benchmark: per key, the time from its event to the first frame that shows its
    // whole effect (the screen as the program left it when it waited again); none for a key
    // that changed nothing. With the host time of each present.
    std::function<void(uint64_t keylatency)> keyshown;
    std::function<void(uint64_t presented)> presented;
    // For tools: each key entry as it goes into the keyboard BIOS.
    std::function<void(const keyentry&)> typed;

private:
    struct keyitem {
        keyentry entry;
        uint64_t received;
    };
    struct mouseitem {
        int x, y;
        uint16_t buttons;
        bool motion;
    };
    struct handedkey {
        uint64_t received;
        uint64_t handed;  // video changes when it went into the PC
        uint64_t done;    // video changes when the program waited again; 0 until then
    };

    bool feed();
    void show();
    void keysdone();
    void keysshown();

    pacedhost& host_;
    uint64_t framegap_ = 16'667;
    std::deque<keyitem> keys_;
    std::deque<mouseitem> mice_;
    mouseitem given_{0, 0, 0, false};  // the mouse state last handed to the PC
    std::vector<handedkey> handed_;

    uint64_t lastpump_ = 0;
    uint64_t seenpolls_ = 0;            // pc::emptypolls() at the last safe point
    uint64_t pollchanges_ = 0;          // video changes at the last empty poll
    pc::pointerview pollpointer_{false, 0, 0};
    uint64_t readsatchange_ = 0;        // pc::mousereads() when a button change was handed
    bool unreadchange_ = false;         // the program has not read the last button change yet
    int unreadrounds_ = 0;              // rounds of its loop it went since without reading it
    uint64_t seenchanges_ = 0;
    pc::pointerview seenpointer_{false, 0, 0};
    bool dirty_ = false;                // the screen or pointer may differ from the last frame
    uint64_t dirtysince_ = 0;
    bool framewanted_ = false;
    bool inputsinceframe_ = false;      // a key or button went in; not shown whole yet
    uint64_t lastpresent_ = 0;
    uint64_t shownchanges_ = 0;         // video changes the last frame shows
    uint64_t shownsince_ = 0;           // since when frames show them
    uint64_t presents_ = 0;
    uint64_t sleeps_ = 0;
};

}  // namespace host
