#pragma once

#include <cstdint>

namespace tessaly {

// The one shape in which a reader hands on what it finds (the raw scan its
// rows, the records reader its records) and by which whoever takes them
// stops it: a sink returning false ends the read.
//
// The reader calls take() for each item in file order, and reached() as it
// goes through its source, between items and before each piece it reads, so
// that a read that finds nothing for a long stretch can still be stopped and
// followed. When either returns false the read ends there: what was handed
// on stays, and the outcome says the read was stopped. finish() comes once,
// last, with the outcome, however the read ended (a source that could not
// be opened included).
template <typename Item, typename Outcome>
class Sink {
  public:
    virtual ~Sink() = default;
    // Returns whether to go on. The item is valid only during the call.
    virtual bool take(const Item& item) = 0;
    // The read has come to byte `position` of its source. Returns whether to
    // go on.
    virtual bool reached(std::uint64_t position) {
        (void)position;
        return true;
    }
    virtual void finish(const Outcome& outcome) { (void)outcome; }
};

}  // namespace tessaly
