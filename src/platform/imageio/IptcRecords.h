#pragma once
// IPTC-IIM as this program writes it: the records checked against their datasets and encoded
// here, for every format that holds an IPTC block. The image library's own IPTC encoder ends the
// process on an empty value, so it is never given one; Exiv2 is handed only records that passed.
#include <cstdint>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations" // Exiv2 0.27 still names std::auto_ptr
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace imageio {

// The records worth writing, in record and dataset order: envelope and application records only;
// none empty, blank or of a type its dataset does not take; text cut to its dataset's length (on
// a character boundary); a record that may not repeat kept once; the record versions as the
// encoder writes them. The whole block stays small enough for a JPEG segment.
Exiv2::IptcData validIptc(const Exiv2::IptcData& iptc);

// The IIM bytes of records that passed validIptc, with the application record's version first.
std::vector<unsigned char> encodeIptcIim(const Exiv2::IptcData& valid);

// Puts an APP13 segment holding the IIM bytes (as a Photoshop image resource) after a JPEG's
// APP0-APP2 segments. False, with the bytes unchanged, when the file's segments cannot be followed
// or the block does not fit a segment.
bool insertJpegIptc(std::vector<unsigned char>* jpeg, const std::vector<unsigned char>& iim);

} // namespace imageio
