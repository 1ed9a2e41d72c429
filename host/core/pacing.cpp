// The pacing core: input handed over, frames presented, sleeps while the program waits.
#include "host/core/pacing.h"

#include <algorithm>

namespace host {
namespace {

bool samepointer(const pc::pointerview& a, const pc::pointerview& b) {
    return a.visible == b.visible && a.x == b.x && a.y == b.y;
}

}  // namespace

void pacing::reset(uint64_t framegap) {
    framegap_ = framegap;
    keys_.clear();
    mice_.clear();
    handed_.clear();
    given_ = {0, 0, 0, false};
    const uint64_t now = host_.now();
    lastpump_ = now;
    seenpolls_ = pc::emptypolls();
    pollchanges_ = seenchanges_ = pc::videochanges();
    pollpointer_ = seenpointer_ = pc::pointer();
    readsatchange_ = pc::mousereads();
    unreadchange_ = true;  // the first change waits for a read too, as if one had just gone in
    unreadrounds_ = 0;
    dirty_ = false;
    inputsinceframe_ = false;
    framewanted_ = false;
    show();  // the first frame at once
}

void pacing::key(const keyentry& entry, uint64_t received) { keys_.push_back({entry, received}); }

void pacing::mouse(int x, int y, uint16_t buttons, bool motion) {
    if (motion && !mice_.empty() && mice_.back().motion) {
        mice_.back().x = x;
        mice_.back().y = y;
        return;
    }
    mice_.push_back({x, y, buttons, motion});
}

void pacing::wantframe() { framewanted_ = true; }

void pacing::safepoint() {
    uint64_t now = host_.now();
    if (now - lastpump_ >= PUMP_MICROS) {
        lastpump_ = now;
        host_.takeinput();
    }

    // The program waits when the service just before this safe point was a poll that found
    // nothing, nothing was drawn since the poll before it (it has gone round its loop once
    // without work, so anything it drew is whole), and no key it was given is still unread.
    // A button change it has not read yet holds that off for a few rounds: the read may be
    // next in its loop. A program that waits so long without reading it does not read here.
    const uint64_t polls = pc::emptypolls();
    const bool polled = polls != seenpolls_;
    seenpolls_ = polls;
    const uint64_t changes = pc::videochanges();
    const pc::pointerview pointer = pc::pointer();
    if (unreadchange_ && pc::mousereads() != readsatchange_) unreadchange_ = false;
    bool waiting = false;
    if (polled) {
        waiting = changes == pollchanges_ && samepointer(pointer, pollpointer_) && pc::keyswaiting() == 0;
        pollchanges_ = changes;
        pollpointer_ = pointer;
    }
    if (waiting && unreadchange_ && unreadrounds_ < UNREAD_ROUNDS) {
        ++unreadrounds_;
        waiting = false;
    }
    if (changes != seenchanges_ || !samepointer(pointer, seenpointer_)) {
        seenchanges_ = changes;
        seenpointer_ = pointer;
        if (!dirty_) dirtysince_ = now;
        dirty_ = true;
    }
    if (waiting) keysdone();

    // A waiting program's changes are shown at once after input, else once per frame gap; one
    // that keeps drawing is shown every two frame gaps.
    if (framewanted_ || (dirty_ && waiting && (inputsinceframe_ || now - lastpresent_ >= framegap_)) ||
        (dirty_ && now - dirtysince_ >= 2 * framegap_))
        show();
    if (waiting && !dirty_) inputsinceframe_ = false;  // the effect of input is shown whole
    const bool handed = feed();
    if (!waiting || handed) return;

    uint64_t wake = pc::nexttick();
    if (dirty_) wake = std::min(wake, lastpresent_ + framegap_);
    if (wake <= now) return;
    ++sleeps_;
    host_.waituntil(wake);
    lastpump_ = host_.now();
}

// Keys go in one at a time, each when the BIOS ring is empty. Moves go at once; a button
// change waits until the program has read the mouse since the last one, or has waited without
// reading it, so that every press and every release is seen by a poll.
bool pacing::feed() {
    bool handed = false;
    if (!keys_.empty() && pc::keyswaiting() == 0) {
        const keyitem& k = keys_.front();
        if (k.entry.pair)
            pc::pushkeypair(k.entry.first, k.entry.second);
        else
            pc::pushkey(k.entry.first);
        if (keyshown) handed_.push_back({k.received, pc::videochanges(), 0});
        if (typed) typed(k.entry);
        keys_.pop_front();
        handed = true;
        inputsinceframe_ = true;
    }
    while (!mice_.empty()) {
        const mouseitem m = mice_.front();
        const bool change = m.buttons != given_.buttons;
        if (change && unreadchange_ && unreadrounds_ < UNREAD_ROUNDS) break;
        pc::setmouse(m.x, m.y, m.buttons);
        given_ = m;
        mice_.pop_front();
        handed = true;
        if (change) {
            readsatchange_ = pc::mousereads();
            unreadchange_ = true;
            unreadrounds_ = 0;
            inputsinceframe_ = true;
            break;
        }
    }
    return handed;
}

void pacing::show() {
    host_.present();
    framewanted_ = false;
    dirty_ = false;
    ++presents_;
    lastpresent_ = host_.now();
    const uint64_t changes = pc::videochanges();
    if (changes != shownchanges_) {
        shownchanges_ = changes;
        shownsince_ = lastpresent_;
    }
    if (presented) presented(lastpresent_);
    keysshown();
}

// The program waits again: what each handed key drew is all there is of its effect.
void pacing::keysdone() {
    if (handed_.empty()) return;
    const uint64_t changes = pc::videochanges();
    std::erase_if(handed_, [&](const handedkey& k) { return k.done == 0 && k.handed == changes; });
    for (handedkey& k : handed_)
        if (k.done == 0) k.done = changes;
    keysshown();
}

void pacing::keysshown() {
    std::erase_if(handed_, [&](const handedkey& k) {
        if (k.done == 0 || k.done > shownchanges_) return false;
        keyshown(shownsince_ - k.received);
        return true;
    });
}

}  // namespace host
