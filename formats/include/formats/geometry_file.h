// The geometry file: the cross-section of a line in TOML, from which
// `surge line` computes [L] and [C].  Lengths in millimetres.
//
//   reference = "ground plane"   # or "wire": the last [[wire]] is the
//                                # reference; no plane (the default is
//                                # "ground plane")
//   top_plane_mm = 3.2           # a second plane at this height (stripline)
//
//   [[layer]]                    # dielectric slabs, upwards from the plane
//   thickness_mm = 1.6
//   epsr = 4.4
//
//   [[wire]]                     # a round wire
//   x_mm = 0.0
//   y_mm = 1.0                   # centre, height above the plane
//   radius_mm = 0.16
//   insulation_mm = 0.3          # a concentric coat of this thickness,
//   epsr = 3.5                   # with this permittivity (both or neither)
//
//   [[trace]]                    # a rectangular trace
//   x_mm = 0.0                   # centre of its width
//   y_mm = 1.6                   # bottom edge
//   width_mm = 3.0
//   thickness_mm = 0.035
//
// The signal conductors are numbered as the line's rows: the wires in
// their order (but the reference wire), then the traces.  Unknown keys are
// refused, so that a mistyped name is not silently left out.
#pragma once

#include <string>
#include <string_view>

#include "formats/cross_section.h"

namespace formats {

// Reads the text of a geometry file into `section` (in metres) and checks
// it (check_cross_section).  False with a message in `error` that begins
// with `source` (and the line where the file says where): "ribbon.toml:9:
// [[wire]] 2: radius_mm: not a number".
bool read_geometry(std::string_view text, const std::string& source, CrossSection& section, std::string& error);

// The same from the file `path`.
bool read_geometry_file(const std::string& path, CrossSection& section, std::string& error);

}  // namespace formats
