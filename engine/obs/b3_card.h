// One B3 observation card: its decoded record and the card reader (engine-internal).
#pragma once

#include <string>
#include <string_view>

namespace saalengine::obs {

struct B3Record {
  char classification = ' ';  // column 1
  int satellite = 0;
  int sensor = 0;
  double time = 0.0;          // ds50 UTC
  char type_char = '0';       // column 75
  int type = 0;
  double el_dec = 0.0;        // deg
  double az_ra = 0.0;         // deg
  bool has_range = false;
  double range = 0.0;         // km
  double range_rate = 0.0;    // km/s
  double el_rate = 0.0;       // deg/s
  double az_rate = 0.0;       // deg/s
  double range_accel = 0.0;   // km/s^2
  int equinox = 0;            // types 5 and 9
  double pos[3] = {0.0, 0.0, 0.0};  // km, types 8 and 9
  int track = 0;
  int astat = 0;
  int site_tag = 0;
  int spadoc_tag = 0;
  int line = 0;               // line number in the file
};

// Outcome of reading one line of a B3 file.
enum class CardStatus { kCard, kBlankLine, kError };

// Reads one line (without its LF; a trailing CR and trailing blanks or tabs are allowed).
// kCard fills rec; kBlankLine means the line holds nothing; kError sets *why to a text naming
// the field, its columns and what is wrong with it.
CardStatus read_card(std::string_view line, B3Record* rec, std::string* why);

}  // namespace saalengine::obs
