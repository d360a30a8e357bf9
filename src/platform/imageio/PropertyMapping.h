#pragma once
// The two-way mapping between OpenImageIO's flat attributes ("Make", "Exif:FNumber",
// "GPS:Latitude") and property dictionaries in the platform's key shape ("{TIFF}" Make,
// "{Exif}" FNumber, "{GPS}" Latitude in degrees).
#include "platform/foundation/Value.h"

#include <OpenImageIO/imageio.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations" // Exiv2 0.27 still names std::auto_ptr
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <string>

namespace imageio {

// The metadata dictionaries of a file read by the OpenImageIO format `format` ("{TIFF}",
// "{Exif}", "{GPS}", "{IPTC}", "{JFIF}", "{PNG}"), each present only when it has entries, plus
// the top-level "Orientation", "DPIWidth" and "DPIHeight" when the file gives them.
void addMetadataProperties(const OIIO::ImageSpec& spec, const std::string& format,
                           foundation::Dictionary& properties);

// The reverse, for writing: the metadata dictionaries of `properties` become attributes of spec,
// but for "{IPTC}" (see iptcRecords), and texts that say nothing or values that do not suit
// their tag are left out. Orientation is written as 1 and the Exif pixel dimensions as the
// written image's size.
void addMetadataAttributes(const foundation::Dictionary& properties, OIIO::ImageSpec& spec);

// The "{IPTC}" dictionary of `properties` as IPTC records, for the program's own encoder
// (IptcRecords): entries of names Exiv2 does not know are left out, lists become repeated records.
Exiv2::IptcData iptcRecords(const foundation::Dictionary& properties);

} // namespace imageio
