#pragma once
// Passes the picture through unchanged: a placeholder look with no parameters.
#include "engine/LevelRows.h"
#include "engine/effects/ColourLook.h"

#include <string>

class PP_Normalize : public ColourLook<PP_Normalize, LevelRows<PP_Normalize>> {
  public:
    std::string class_name() const override { return "PP_Normalize"; }
    static constexpr LookSpec kLook{"Normalize", "Uncategorized"};
    pixel_t colour(const pixel_t& source) const { return source; }
};
