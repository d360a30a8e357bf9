#pragma once
// The results of a function of a pixel's colour alone for the colours one thread met last in a
// run. A photo repeats its colours from pixel to pixel: a repeated colour takes its result from
// here instead of working it out again. Direct-mapped by a hash of the colour; a key of 0 is an
// empty entry.
#include "engine/Pixel.h"
#include "engine/effects/ThreadRows.h"

#include <cstdint>
#include <memory>
#include <new>

class ColourMemo {
  public:
    // The calling thread's memo of a run; null before memos.start() or when memory runs out.
    static ColourMemo* of_thread(ThreadRows<ColourMemo>& memos) {
        if (!memos.started()) return nullptr;
        return memos.get([] { return std::unique_ptr<ColourMemo>(new (std::nothrow) ColourMemo()); });
    }

    // The result for the colour of the working-image pixel whose four bytes start at p (bytes 1
    // to 3 are its colour), made by make() when it is not kept.
    template <class Make> pixel_t get(const uint8_t* p, Make&& make) {
        const uint32_t key = 1u << 24 | uint32_t(p[1]) | uint32_t(p[2]) << 8 | uint32_t(p[3]) << 16;
        Entry& e = m_entries[(key * 2654435761u) >> (32 - kBits)];
        if (e.key != key) {
            const pixel_t c = make();
            e = {key, c.r, c.g, c.b};
        }
        return {e.r, e.g, e.b};
    }

  private:
    static constexpr int kBits = 14;
    struct Entry {
        uint32_t key;
        float r, g, b;
    };
    Entry m_entries[1 << kBits] = {};
};
